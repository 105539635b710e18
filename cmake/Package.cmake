# The Debian packages of the install rules (cmake/Install.cmake), made by `cpack` in a build tree;
# scripts/package builds them with the `package` preset and checks them. One package per install
# component: "picturo" (the binary, menu entry, icons, man page; per architecture) depends on
# "picturo-data" (the assets; architecture-independent).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME picturo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Picturo team")
set(CPACK_PACKAGE_CONTACT "${PICTURO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_COMPONENTS_ALL game data)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_GAME_DEPENDS data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PICTURO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Pictures and sounds are compressed already; xz would only cost time.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME picturo)
# The runtime libraries (the SDL2 family, SQLite, pugixml and whatever the binary links next) are
# read from the binary by dpkg-shlibdeps, never listed by hand.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
# Except the sound mixer where it is loaded when the sound device opens (engine/CMakeLists.txt): the
# binary does not name it.
if(PICTURO_LOAD_MIXER_LATE)
  set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0")
endif()
# The extended descriptions, in lines short enough for package tools; the first line is the summary.
string(JOIN "\n" CPACK_DEBIAN_GAME_DESCRIPTION
  "picture-word puzzle game: four pictures, one word"
  "Four pictures point to one answer; spell it on twenty letter keys."
  "Solved puzzles earn coins, and coins buy hints: expose a letter, remove"
  "the letters the answer does not use, or solve the puzzle outright."
  "1600 puzzles, played in order, with daily rewards and a coin store.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME picturo-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
# No binaries in the data; without this flag CPack would also probe each of its thousands of files.
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
string(JOIN "\n" CPACK_DEBIAN_DATA_DESCRIPTION
  "picture-word puzzle game: four pictures, one word (data)"
  "The pictures, sounds, fonts, particle effects and puzzle catalogue of"
  "Picturo, the picture-word puzzle game."
  "This package is needed by the picturo package.")
include(CPack)
