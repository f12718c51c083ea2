# Writes a text file for the Windows zip, with the CR LF line ends of Windows editors:
#   cmake -DSOURCE=<text file> -DTEXT=<file> -P windows_text.cmake     copies a text
#   cmake -DPAGE=<manual page> -DTEXT=<file> -P windows_text.cmake     renders a manual page
# A manual page is rendered as plain text: grotty's -c -b -o -u leave out the escape sequences
# and the overstriking of bold and underlined words, so the text reads the same in any editor,
# and -rHY=0 turns hyphenation off, so no word is split by a U+2010 hyphen at a line's end
# (a search for the word then finds it).
if(DEFINED PAGE)
  find_program(GROFF_COMMAND groff REQUIRED)
  execute_process(COMMAND ${GROFF_COMMAND} -man -Tutf8 -P-cbou -rHY=0 ${PAGE}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${PAGE}: ${status}")
  endif()
else()
  file(READ ${SOURCE} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
