# Writes OUTPUT, a C++ source that defines ViewerScript() as the bytes of SCRIPTS (files joined
# by "|", one after another) and ViewerStyle() as those of STYLE, and DiffPageScript() and
# DiffPageStyle() as those of DIFF_SCRIPTS and DIFF_STYLES, so that the viewer page and the
# comparison's page carry their own script and style with no file beside the program. Run by the
# build as `cmake -DSCRIPTS=a.js|b.js -DSTYLE=... -DDIFF_SCRIPTS=... -DDIFF_STYLES=... -DOUTPUT=... -P`.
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
string(REPLACE "|" ";" diff_scripts "${DIFF_SCRIPTS}")
embedded_function(DiffPageScript "${diff_scripts}" diff_script)
string(REPLACE "|" ";" diff_styles "${DIFF_STYLES}")
embedded_function(DiffPageStyle "${diff_styles}" diff_style)
file(WRITE ${OUTPUT}.new "// Made by cmake/embed_viewer.cmake from src/output/viewer/; not to be edited.\n"
     "#include \"output/diff_page.h\"\n#include \"output/viewer_page.h\"\n\n"
     "namespace terravex {\n\n${script}\n${style}\n${diff_script}\n${diff_style}\n"
     "}  // namespace terravex\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
