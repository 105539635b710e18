# The Debian package of the install rules (cmake/Install.cmake), made by `cpack` in a build tree;
# scripts/package builds it with the `package` preset and checks it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME picturo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Picturo team")
set(CPACK_PACKAGE_CONTACT "${PICTURO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture-word puzzle game: four pictures, one word")
set(CPACK_PACKAGE_DESCRIPTION
  "Four pictures point to one answer; spell it on twenty letter keys. Solved puzzles earn coins, and coins buy hints: expose a letter, remove the letters the answer does not use, or solve the puzzle outright. 1600 puzzles, played in order, with daily rewards and a coin store.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PICTURO_MAINTAINER}")
# The runtime libraries (the SDL2 family, SQLite, pugixml and whatever the binary links next) are
# read from the binary by dpkg-shlibdeps, never listed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Pictures and sounds are compressed already; xz would only cost time.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
