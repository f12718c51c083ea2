# The sources of the tool's library and of the test kit, named once for the main build and
# the fuzzer's build. Expects TERRAVEX_ROOT or falls back to the including project's source folder.
if(NOT DEFINED TERRAVEX_ROOT)
  set(TERRAVEX_ROOT ${CMAKE_SOURCE_DIR})
endif()
file(GLOB TERRAVEX_CORE_SOURCES CONFIGURE_DEPENDS
  ${TERRAVEX_ROOT}/src/text/*.cpp
  ${TERRAVEX_ROOT}/src/platform/*.cpp
  ${TERRAVEX_ROOT}/src/records/*.cpp
  ${TERRAVEX_ROOT}/src/records/decoders/*.cpp
  ${TERRAVEX_ROOT}/src/map/*.cpp
  ${TERRAVEX_ROOT}/src/output/*.cpp
  ${TERRAVEX_ROOT}/src/app/*.cpp
  ${TERRAVEX_ROOT}/src/app/console/*.cpp)
list(REMOVE_ITEM TERRAVEX_CORE_SOURCES ${TERRAVEX_ROOT}/src/app/main.cpp)
# The platform layer of the system built for: platform/windows/ on Windows, platform/posix/
# elsewhere.
if(WIN32)
  file(GLOB TERRAVEX_SYSTEM_SOURCES CONFIGURE_DEPENDS ${TERRAVEX_ROOT}/src/platform/windows/*.cpp)
else()
  file(GLOB TERRAVEX_SYSTEM_SOURCES CONFIGURE_DEPENDS ${TERRAVEX_ROOT}/src/platform/posix/*.cpp)
endif()
list(APPEND TERRAVEX_CORE_SOURCES ${TERRAVEX_SYSTEM_SOURCES})
# The dialogue's line editor comes in two forms, of which a build takes one: on libedit, or none.
set(TERRAVEX_LINE_EDITOR_LIBEDIT ${TERRAVEX_ROOT}/src/platform/line_editor_libedit.cpp)
set(TERRAVEX_LINE_EDITOR_NONE ${TERRAVEX_ROOT}/src/platform/line_editor_none.cpp)
list(REMOVE_ITEM TERRAVEX_CORE_SOURCES ${TERRAVEX_LINE_EDITOR_LIBEDIT} ${TERRAVEX_LINE_EDITOR_NONE})
file(GLOB TERRAVEX_TESTKIT_SOURCES CONFIGURE_DEPENDS ${TERRAVEX_ROOT}/testkit/*.cpp)
# The viewer page's script and style sheet, put into the program by a source made at build time.
# The script is its parts in this order, one after another.
set(TERRAVEX_VIEWER_SCRIPTS packed position listing map_view viewer)
list(TRANSFORM TERRAVEX_VIEWER_SCRIPTS PREPEND ${TERRAVEX_ROOT}/src/output/viewer/)
list(TRANSFORM TERRAVEX_VIEWER_SCRIPTS APPEND .js)
string(JOIN "|" TERRAVEX_VIEWER_SCRIPT_LIST ${TERRAVEX_VIEWER_SCRIPTS})
set(TERRAVEX_VIEWER_STYLE ${TERRAVEX_ROOT}/src/output/viewer/viewer.css)
# The comparison's page: the map pane of the viewer, and its byte column's forms, beside its own
# two columns of records.
set(TERRAVEX_DIFF_PAGE_SCRIPTS packed listing map_view diff_page)
list(TRANSFORM TERRAVEX_DIFF_PAGE_SCRIPTS PREPEND ${TERRAVEX_ROOT}/src/output/viewer/)
list(TRANSFORM TERRAVEX_DIFF_PAGE_SCRIPTS APPEND .js)
string(JOIN "|" TERRAVEX_DIFF_PAGE_SCRIPT_LIST ${TERRAVEX_DIFF_PAGE_SCRIPTS})
set(TERRAVEX_DIFF_PAGE_STYLES ${TERRAVEX_VIEWER_STYLE} ${TERRAVEX_ROOT}/src/output/viewer/diff_page.css)
string(JOIN "|" TERRAVEX_DIFF_PAGE_STYLE_LIST ${TERRAVEX_DIFF_PAGE_STYLES})
set(TERRAVEX_VIEWER_ASSETS ${CMAKE_CURRENT_BINARY_DIR}/generated/viewer_assets.cpp)
add_custom_command(
  OUTPUT ${TERRAVEX_VIEWER_ASSETS}
  COMMAND ${CMAKE_COMMAND} "-DSCRIPTS=${TERRAVEX_VIEWER_SCRIPT_LIST}"
          -DSTYLE=${TERRAVEX_VIEWER_STYLE} "-DDIFF_SCRIPTS=${TERRAVEX_DIFF_PAGE_SCRIPT_LIST}"
          "-DDIFF_STYLES=${TERRAVEX_DIFF_PAGE_STYLE_LIST}" -DOUTPUT=${TERRAVEX_VIEWER_ASSETS}
          -P ${TERRAVEX_ROOT}/cmake/embed_viewer.cmake
  DEPENDS ${TERRAVEX_VIEWER_SCRIPTS} ${TERRAVEX_VIEWER_STYLE} ${TERRAVEX_DIFF_PAGE_SCRIPTS}
          ${TERRAVEX_DIFF_PAGE_STYLES} ${TERRAVEX_ROOT}/cmake/embed_viewer.cmake
  COMMENT "Embedding the viewer's and the comparison page's scripts and styles"
  VERBATIM)
list(APPEND TERRAVEX_CORE_SOURCES ${TERRAVEX_VIEWER_ASSETS})
# The viewer's listing chunks are compressed with zlib; the Windows program links it statically,
# as everything else, so that it needs no DLL beside it.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
