# In the browser there is no pkg-config either: scripts/web-deps builds SDL2 and its companions, their
# codecs, SQLite and pugixml for wasm into one prefix, and they are given the target names the rest of
# the build uses on the desktop. The archives are linked by path: a "-l" name or a "-sUSE_" flag would
# make Emscripten fetch its own ports from the network.
set(PICTURO_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for wasm (scripts/web-deps prints it)")
if(NOT EXISTS "${PICTURO_WEB_DEPS}/ready")
  message(FATAL_ERROR "PICTURO_WEB_DEPS must name the prefix scripts/web-deps made (see docs/web.md)")
endif()

function(picturo_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(a ${ARGN})
    if(NOT EXISTS "${PICTURO_WEB_DEPS}/lib/${a}")
      message(FATAL_ERROR "web dependency ${PICTURO_WEB_DEPS}/lib/${a} is missing")
    endif()
    list(APPEND libs "${PICTURO_WEB_DEPS}/lib/${a}")
  endforeach()
  target_link_libraries(${name} INTERFACE ${libs})
  target_include_directories(${name} SYSTEM INTERFACE "${PICTURO_WEB_DEPS}/include/SDL2" "${PICTURO_WEB_DEPS}/include")
endfunction()

picturo_web_library(PkgConfig::SDL2 libSDL2.a)
picturo_web_library(PkgConfig::SDL2_IMAGE libSDL2_image.a libwebp.a libpng16.a libz.a)
picturo_web_library(PkgConfig::SDL2_TTF libSDL2_ttf.a libfreetype.a)
picturo_web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a)
picturo_web_library(PkgConfig::SQLITE3 libsqlite3.a)
picturo_web_library(PkgConfig::LIBPNG libpng16.a libz.a)
# The engine's PNG decoder, as on the desktop.
picturo_web_library(PkgConfig::LIBDEFLATE libdeflate.a)
# WebP pictures decoded straight into their RGBA buffer, as on the desktop.
picturo_web_library(PkgConfig::LIBWEBP libwebp.a)
picturo_web_library(pugixml::pugixml libpugixml.a)
