# Renders the manual page as plain text: cmake -DPAGE=<page> -DTEXT=<text file> -P manual_text.cmake
# grotty's -c -b -o -u leave out the escape sequences and the overstriking of bold and underlined
# words, so the text reads the same in any editor.
find_program(GROFF_COMMAND groff REQUIRED)
execute_process(COMMAND ${GROFF_COMMAND} -man -Tutf8 -P-cbou ${PAGE}
  OUTPUT_FILE ${TEXT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${TEXT})
  message(FATAL_ERROR "groff could not render ${PAGE}: ${status}")
endif()
