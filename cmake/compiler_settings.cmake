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
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports overlaps of exabytes inside libstdc++'s inlined string copies, as in
  # "-" + std::string(...), where none can be (its bug 105329): at -O3 the suite fails to build.
  add_compile_options(-Wno-restrict)
endif()
