# The library's sources (engine outside its back ends, and the game) must build for the phone, where no
# desktop code exists. This target compiles them from a tree that holds only engine/ and game/, with
# only the libraries the phone has on the include path (no litehtml, no desktop sources), so an include
# of app/desktop or a desktop-only library fails the build here.
set(_portable_root ${CMAKE_BINARY_DIR}/portable-src)
file(MAKE_DIRECTORY ${_portable_root})
foreach(_dir engine game)
  if(NOT EXISTS ${_portable_root}/${_dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${_dir} ${_portable_root}/${_dir} SYMBOLIC)
  endif()
endforeach()

file(GLOB_RECURSE _portable_srcs CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/game/*.cpp)
list(FILTER _portable_srcs EXCLUDE REGEX "^engine/backend/")
list(TRANSFORM _portable_srcs PREPEND ${_portable_root}/)

add_library(picturo_portable_check OBJECT ${_portable_srcs})
target_compile_options(picturo_portable_check PRIVATE -Wall -Wextra -Wpedantic)
if(PICTURO_WERROR)
  target_compile_options(picturo_portable_check PRIVATE -Werror)
endif()
target_include_directories(picturo_portable_check PRIVATE ${_portable_root})
target_compile_definitions(picturo_portable_check PRIVATE
  RAPIDJSON_HAS_STDSTRING=1 PICTURO_HOST_CLASS="${PICTURO_HOST_CLASS}"
  PICTURO_MORE_APPS_HOST="${PICTURO_MORE_APPS_HOST}" PICTURO_APP_ID="${PICTURO_APP_ID}")
target_compile_definitions(picturo_portable_check PRIVATE PICTURO_DATA_REQUEST_HOST="${PICTURO_DATA_REQUEST_HOST}")
foreach(_lib PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::SDL2_TTF PkgConfig::SDL2_MIXER
             PkgConfig::SQLITE3 PkgConfig::LIBDEFLATE pugixml::pugixml)
  target_include_directories(picturo_portable_check PRIVATE
    $<TARGET_PROPERTY:${_lib},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
# The phone's sysroot has <jni.h>; here it comes from the JDK.
include(${CMAKE_SOURCE_DIR}/game/JniSupport.cmake)
if(JNI_FOUND)
  target_include_directories(picturo_portable_check PRIVATE ${JNI_INCLUDE_DIRS})
endif()
# The closing screen's share addresses (game/CMakeLists.txt).
target_compile_definitions(picturo_portable_check PRIVATE PICTURO_SHARE_LINK="${PICTURO_SHARE_LINK}"
  PICTURO_FACEBOOK_SHARE_URL="${PICTURO_FACEBOOK_SHARE_URL}" PICTURO_TWITTER_SHARE_URL="${PICTURO_TWITTER_SHARE_URL}")
