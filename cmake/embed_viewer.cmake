# Writes OUTPUT, a C++ source that defines ViewerScript() as the bytes of SCRIPTS (files joined
# by "|", one after another) and ViewerStyle() as those of STYLE, so that the viewer page carries
# its own script and style with no file beside the program. Run by the build as
# `cmake -DSCRIPTS=a.js|b.js -DSTYLE=... -DOUTPUT=... -P`.
function(embedded_function name paths out)
  set(hex "")
  foreach(path ${paths})
    file(READ ${path} part HEX)
    string(APPEND hex "${part}")
  endforeach()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
  set(${out} "std::string_view ${name}() {\n  static constexpr char kBytes[] = {\n    ${bytes}'\\0'};\n  return {kBytes, sizeof kBytes - 1};\n}\n" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" scripts "${SCRIPTS}")
embedded_function(ViewerScript "${scripts}" script)
embedded_function(ViewerStyle ${STYLE} style)
file(WRITE ${OUTPUT}.new "// Made by cmake/embed_viewer.cmake from src/output/viewer/; not to be edited.\n"
     "#include \"output/viewer_page.h\"\n\nnamespace terravex {\n\n${script}\n${style}\n}  // namespace terravex\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
