# The packages a user downloads, made by CPack from the install rules: the zip in the Windows
# build (see `make package-windows`) and the Debian package in a build with
# TERRAVEX_DEBIAN_PACKAGE (see `make package`).
set(TERRAVEX_MAINTAINER "Terravex developers <maintainers@terravex.example>")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The zip holds one folder of this name, so unpacking it never scatters files.
  set(CPACK_PACKAGE_FILE_NAME terravex-${PROJECT_VERSION}-windows-x64)
elseif(TERRAVEX_DEBIAN_PACKAGE)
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
