# The install as the Windows zip holds it: everything in one folder, the program and three text
# files a double click opens, with Windows's CR LF line ends: README.txt (written for Windows
# users), LICENSE.txt and the manual page as plain text.
set(windows_texts)
function(add_windows_text name source_option source)
  set(text ${CMAKE_BINARY_DIR}/windows-texts/${name})
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -D${source_option}=${source} -DTEXT=${text}
      -P ${CMAKE_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/windows_text.cmake VERBATIM)
  set(windows_texts ${windows_texts} ${text} PARENT_SCOPE)
endfunction()
add_windows_text(README.txt SOURCE ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt)
add_windows_text(LICENSE.txt SOURCE ${CMAKE_SOURCE_DIR}/LICENSE)
add_windows_text(terravex.txt PAGE ${CMAKE_SOURCE_DIR}/doc/terravex.1)
add_custom_target(windows_texts ALL DEPENDS ${windows_texts})

install(TARGETS terravex RUNTIME DESTINATION .)
install(FILES ${windows_texts} DESTINATION .)
