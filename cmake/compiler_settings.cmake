# The language and warning settings of every build of the project (the main build and the
# fuzzer's): C++20 without extensions, RelWithDebInfo unless a type is given, and warnings that
# become errors with TERRAVEX_WERROR.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

option(TERRAVEX_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic)
if(TERRAVEX_WERROR)
  add_compile_options(-Werror)
endif()
