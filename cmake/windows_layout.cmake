# The install as the Windows zip holds it: everything in one folder, the program and three text
# files a double click opens, README.txt, LICENSE.txt and the manual page as plain text.
set(manual_text ${CMAKE_BINARY_DIR}/terravex.txt)
add_custom_command(OUTPUT ${manual_text}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/doc/terravex.1 -DTEXT=${manual_text}
    -P ${CMAKE_SOURCE_DIR}/cmake/manual_text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/terravex.1 ${CMAKE_SOURCE_DIR}/cmake/manual_text.cmake VERBATIM)
add_custom_target(manual_text ALL DEPENDS ${manual_text})

install(TARGETS terravex RUNTIME DESTINATION .)
install(FILES ${manual_text} DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
