# Writes one text file of the Windows ZIP, run at build time:
#
#   cmake -DSOURCE=FILE -DOUTPUT=FILE [-DVERSION=V] [-DMANDOC=PROGRAM] -P KitText.cmake
#
# The text is SOURCE as it is, but for the placeholder @QUIPZ_VERSION@,
# which becomes VERSION: nothing else of it is taken for a variable, so
# that the display codes the texts show (@0C@, @CLS@) stay as they are.
# With MANDOC, SOURCE is a manual page, and the text is its rendering as
# plain text: mandoc's ASCII output without the backspaces by which a
# terminal shows bold and underlined words. Every line ends with CR LF, for
# Notepad.

if(DEFINED MANDOC)
  execute_process(COMMAND ${MANDOC} -T ascii ${SOURCE} OUTPUT_VARIABLE text
                  COMMAND_ERROR_IS_FATAL ANY)
  string(ASCII 8 backspace)
  string(REGEX REPLACE ".${backspace}" "" text "${text}")
else()
  file(READ ${SOURCE} text)
endif()
if(DEFINED VERSION)
  string(REPLACE "@QUIPZ_VERSION@" "${VERSION}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
