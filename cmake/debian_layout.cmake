# The install as the Debian package holds it: the manual page compressed, and the package's
# copyright and changelog in share/doc/terravex. gzip -n leaves the name and time out of the
# compressed files, so the same sources give the same package.
find_program(GZIP_COMMAND gzip REQUIRED)
set(debian_dir ${CMAKE_BINARY_DIR}/debian)

function(terravex_gzip_copy source target)
  add_custom_command(OUTPUT ${debian_dir}/${target}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${debian_dir}/${target}
    COMMAND ${GZIP_COMMAND} -9nf ${debian_dir}/${target}
    DEPENDS ${source} VERBATIM)
endfunction()
terravex_gzip_copy(${CMAKE_SOURCE_DIR}/doc/terravex.1 terravex.1)
terravex_gzip_copy(${CMAKE_SOURCE_DIR}/packaging/debian/changelog changelog.Debian)
add_custom_target(debian_files ALL
  DEPENDS ${debian_dir}/terravex.1.gz ${debian_dir}/changelog.Debian.gz)

# The copyright file in Debian's machine-readable form, made from LICENSE: the holder from its
# copyright line, and its terms as an indented paragraph with "." for each empty line.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" copyright_line "${licence}")
set(TERRAVEX_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${licence}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
set(TERRAVEX_LICENCE_TERMS " ${terms}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in ${debian_dir}/copyright @ONLY)

install(FILES ${debian_dir}/terravex.1.gz DESTINATION share/man/man1)
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.Debian.gz
  DESTINATION share/doc/terravex)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
  DESTINATION share/lintian/overrides RENAME terravex)
