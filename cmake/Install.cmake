# Installing the desktop game under a prefix, the way Linux desktop programs are laid out:
#   <prefix>/<bin>/picturo                         the game
#   <prefix>/share/picturo/                        its assets (the built asset directory)
#   <prefix>/share/applications/picturo.desktop    the menu entry
#   <prefix>/share/icons/hicolor/*/apps/           the icon at the theme's sizes
#   <prefix>/share/man/man6/picturo.6.gz           the man page, made from --help at build time
#   <prefix>/share/doc/picturo/                    copyright, CREDITS.md, LICENSES/, changelog,
#                                                  automation.md
# The binary finds its assets at ../share/picturo from its own directory, so <bin> must be one level
# below the prefix ("bin", or "games" for the Debian package), and a moved prefix keeps working.

set(PICTURO_INSTALL_BINDIR "bin" CACHE STRING
  "Directory of the binary under the prefix; one level deep (bin, games)")
if(PICTURO_INSTALL_BINDIR MATCHES "/" OR PICTURO_INSTALL_BINDIR MATCHES "^\\.*$")
  message(FATAL_ERROR "PICTURO_INSTALL_BINDIR must be one directory name (bin, games), "
                      "not '${PICTURO_INSTALL_BINDIR}': the binary finds its assets at ../share/picturo")
endif()
set(PICTURO_MAINTAINER "The Picturo team <team@picturo.example.com>" CACHE STRING
  "Maintainer named in the package and its changelog")

# Files and directories as a package wants them, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(picturo_dist ${CMAKE_SOURCE_DIR}/app/desktop/dist)
set(picturo_gen ${CMAKE_BINARY_DIR}/dist)
find_program(PICTURO_GZIP gzip REQUIRED)

# The man page and the changelog, compressed as Debian wants them (-9, no name or time stamp).
add_custom_command(
  OUTPUT ${picturo_gen}/picturo.6.gz
  COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:picturo> -DOUTPUT=${picturo_gen}/picturo.6
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND ${PICTURO_GZIP} -9nf ${picturo_gen}/picturo.6
  DEPENDS picturo ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Man page from picturo --help"
  VERBATIM)
configure_file(${picturo_dist}/changelog.in ${picturo_gen}/changelog @ONLY)
add_custom_command(
  OUTPUT ${picturo_gen}/changelog.gz
  COMMAND ${PICTURO_GZIP} -9nc ${picturo_gen}/changelog > ${picturo_gen}/changelog.gz
  DEPENDS ${picturo_gen}/changelog
  VERBATIM)
add_custom_target(picturo_dist ALL DEPENDS ${picturo_gen}/picturo.6.gz ${picturo_gen}/changelog.gz)

# Two components, which the Debian packaging makes two packages of, as a game with much data is
# usually shipped: "game" (the binary and what the desktop needs, per architecture) and "data" (the
# assets, the same on every architecture).
install(TARGETS picturo RUNTIME DESTINATION ${PICTURO_INSTALL_BINDIR} COMPONENT game)

# The assets are built by scripts/build-assets, outside CMake; say so instead of a bare copy error.
install(CODE "
  if(NOT EXISTS \"${PICTURO_ASSETS_DIR}/levels.json\" OR NOT EXISTS \"${PICTURO_ASSETS_DIR}/icons/hicolor\")
    message(FATAL_ERROR \"no built assets in ${PICTURO_ASSETS_DIR}: run scripts/build-assets first\")
  endif()" COMPONENT data)
# The icons and the licence texts have their own places; everything else is what the game loads.
install(DIRECTORY ${PICTURO_ASSETS_DIR}/ DESTINATION share/picturo COMPONENT data
  PATTERN icons EXCLUDE
  PATTERN LICENSES EXCLUDE
  PATTERN CREDITS.md EXCLUDE)
# The engine demo's pictures (--demo); its fonts come from the assets' own ttf/.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/desktop/assets/w800 ${CMAKE_SOURCE_DIR}/app/desktop/assets/w1600
  DESTINATION share/picturo COMPONENT data)
install(DIRECTORY ${PICTURO_ASSETS_DIR}/icons/hicolor DESTINATION share/icons COMPONENT game)
install(FILES ${picturo_dist}/picturo.desktop DESTINATION share/applications COMPONENT game)
install(FILES ${picturo_gen}/picturo.6.gz DESTINATION share/man/man6 COMPONENT game)
# automation.md is the protocol that --help and the man page point to for headless runs.
install(FILES ${picturo_dist}/copyright ${PICTURO_ASSETS_DIR}/CREDITS.md ${picturo_gen}/changelog.gz
  ${CMAKE_SOURCE_DIR}/docs/automation.md
  DESTINATION share/doc/picturo COMPONENT game)
install(DIRECTORY ${PICTURO_ASSETS_DIR}/LICENSES DESTINATION share/doc/picturo COMPONENT game)
# Every Debian package carries its own copyright and changelog; a plain install has them once.
install(FILES ${picturo_dist}/copyright ${picturo_gen}/changelog.gz
  DESTINATION share/doc/picturo-data COMPONENT data EXCLUDE_FROM_ALL)
