# On the phone there is no pkg-config: SDL2 and its companions, SQLite, pugixml and RapidJSON are built
# from their sources with the app, and given the target names the rest of the build uses on the desktop.
set(PICTURO_ANDROID_DEPS "" CACHE PATH "Folder with the sources: SDL, SDL_image, SDL_ttf, SDL_mixer, sqlite, libdeflate, pugixml, rapidjson")
if(NOT IS_DIRECTORY "${PICTURO_ANDROID_DEPS}/SDL")
  message(FATAL_ERROR "PICTURO_ANDROID_DEPS must name the folder of the dependencies' sources (see docs/android.md)")
endif()

add_subdirectory(${PICTURO_ANDROID_DEPS}/SDL ${CMAKE_BINARY_DIR}/deps/SDL)
set(SDL2IMAGE_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2IMAGE_AVIF OFF CACHE BOOL "" FORCE)
set(SDL2IMAGE_WEBP ON CACHE BOOL "" FORCE)
add_subdirectory(${PICTURO_ANDROID_DEPS}/SDL_image ${CMAKE_BINARY_DIR}/deps/SDL_image)
set(SDL2TTF_VENDORED ON CACHE BOOL "" FORCE)
add_subdirectory(${PICTURO_ANDROID_DEPS}/SDL_ttf ${CMAKE_BINARY_DIR}/deps/SDL_ttf)
set(SDL2MIXER_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2MIXER_MP3 ON CACHE BOOL "" FORCE)
add_subdirectory(${PICTURO_ANDROID_DEPS}/SDL_mixer ${CMAKE_BINARY_DIR}/deps/SDL_mixer)
add_subdirectory(${PICTURO_ANDROID_DEPS}/pugixml ${CMAKE_BINARY_DIR}/deps/pugixml)

add_library(picturo_sqlite3 STATIC ${PICTURO_ANDROID_DEPS}/sqlite/sqlite3.c)
target_include_directories(picturo_sqlite3 PUBLIC ${PICTURO_ANDROID_DEPS}/sqlite)
target_compile_definitions(picturo_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)

# The engine's PNG decoder: libdeflate's library sources (lib/*.c and each architecture's cpu_features.c,
# which compile to nothing on the others), as its own Makefile builds them, without its programs.
file(GLOB picturo_libdeflate_srcs ${PICTURO_ANDROID_DEPS}/libdeflate/lib/*.c ${PICTURO_ANDROID_DEPS}/libdeflate/lib/*/*.c)
add_library(picturo_libdeflate STATIC ${picturo_libdeflate_srcs})
target_include_directories(picturo_libdeflate PUBLIC ${PICTURO_ANDROID_DEPS}/libdeflate)

function(picturo_android_alias name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
picturo_android_alias(PkgConfig::SDL2 SDL2::SDL2)
picturo_android_alias(PkgConfig::SDL2_IMAGE SDL2_image::SDL2_image)
picturo_android_alias(PkgConfig::SDL2_TTF SDL2_ttf::SDL2_ttf)
picturo_android_alias(PkgConfig::SDL2_MIXER SDL2_mixer::SDL2_mixer)
picturo_android_alias(PkgConfig::SQLITE3 picturo_sqlite3)
picturo_android_alias(PkgConfig::LIBDEFLATE picturo_libdeflate)
# The offscreen renderer's PNG writer: the libpng that SDL_image vendors.
picturo_android_alias(PkgConfig::LIBPNG png_static)
include_directories(SYSTEM ${PICTURO_ANDROID_DEPS}/rapidjson/include)
