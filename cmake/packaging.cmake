# The packages a user downloads, made by CPack from the install rules: the Debian package in a
# build with TERRAVEX_DEBIAN_PACKAGE (see `make package`).
set(TERRAVEX_MAINTAINER "Terravex developers <maintainers@terravex.example>")

if(TERRAVEX_DEBIAN_PACKAGE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends comes from the libraries the program links, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  return()
endif()

set(CPACK_PACKAGE_NAME terravex)
set(CPACK_PACKAGE_VENDOR "The Terravex developers")
set(CPACK_PACKAGE_CONTACT ${TERRAVEX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text listings of flight-simulator scenery files")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
