# The web build's third-party libraries: the WebAssembly builds scripts/web-deps makes from
# Debian's source packages, each linked by its path (emscripten's ports would download). They
# take the imported-target names the native build gets from pkg-config, so the engine's and the
# game's CMake files stay the same.
set(VANTORELLE_WEB_DEPS_FILE ${CMAKE_BINARY_DIR}/web-deps.cmake CACHE FILEPATH
    "The file scripts/web-deps writes, naming the WebAssembly libraries")
if(NOT EXISTS ${VANTORELLE_WEB_DEPS_FILE})
    message(FATAL_ERROR "${VANTORELLE_WEB_DEPS_FILE} is missing: run scripts/web-deps first "
        "(scripts/web does both)")
endif()
include(${VANTORELLE_WEB_DEPS_FILE})

# emcc's JavaScript optimiser (every link) needs Debian's acorn, however the build is started.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# web_dependency(<target> <prefix> <archives...>)
function(web_dependency target prefix)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(paths)
    foreach(archive ${ARGN})
        if(NOT EXISTS ${prefix}/lib/${archive})
            message(FATAL_ERROR "${prefix}/lib/${archive} is missing: run scripts/web-deps")
        endif()
        list(APPEND paths ${prefix}/lib/${archive})
    endforeach()
    target_include_directories(${target} INTERFACE ${prefix}/include)
    target_link_libraries(${target} INTERFACE ${paths})
endfunction()

web_dependency(web_zlib ${WEB_DEP_ZLIB} libz.a)
web_dependency(PkgConfig::SDL2 ${WEB_DEP_LIBSDL2} libSDL2.a)
# SDL's headers are included as <SDL.h>.
target_include_directories(PkgConfig::SDL2 INTERFACE ${WEB_DEP_LIBSDL2}/include/SDL2)
web_dependency(PkgConfig::SDL2IMAGE ${WEB_DEP_LIBSDL2_IMAGE} libSDL2_image.a)
target_include_directories(PkgConfig::SDL2IMAGE INTERFACE ${WEB_DEP_LIBSDL2_IMAGE}/include/SDL2)
target_link_libraries(PkgConfig::SDL2IMAGE INTERFACE PkgConfig::SDL2)
web_dependency(PkgConfig::SDL2MIXER ${WEB_DEP_LIBSDL2_MIXER} libSDL2_mixer.a)
target_include_directories(PkgConfig::SDL2MIXER INTERFACE ${WEB_DEP_LIBSDL2_MIXER}/include/SDL2)
target_link_libraries(PkgConfig::SDL2MIXER INTERFACE PkgConfig::SDL2)
web_dependency(PkgConfig::LIBZIP ${WEB_DEP_LIBZIP} libzip.a)
target_link_libraries(PkgConfig::LIBZIP INTERFACE web_zlib)
web_dependency(PkgConfig::LIBDEFLATE ${WEB_DEP_LIBDEFLATE} libdeflate.a)
web_dependency(pugixml::pugixml ${WEB_DEP_PUGIXML} libpugixml.a)
web_dependency(mbedcrypto ${WEB_DEP_MBEDTLS} libmbedcrypto.a)
add_library(ZLIB::ZLIB ALIAS web_zlib)

# Headers only, the same on every target: RapidJSON and the JDK's jni.h (the game's JNI exports
# build everywhere and are never called here). Linked into a folder of their own, as the rest of
# /usr/include is the host's C library.
set(web_headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${web_headers})
if(NOT EXISTS /usr/include/rapidjson/document.h)
    message(FATAL_ERROR "RapidJSON is missing (scripts/setup installs rapidjson-dev)")
endif()
file(CREATE_LINK /usr/include/rapidjson ${web_headers}/rapidjson SYMBOLIC)
add_library(rapidjson INTERFACE IMPORTED)
target_include_directories(rapidjson INTERFACE ${web_headers})
file(GLOB jdk_headers /usr/lib/jvm/*/include/jni.h)
if(NOT jdk_headers)
    message(FATAL_ERROR "jni.h is missing (scripts/setup installs openjdk-17-jdk-headless)")
endif()
list(GET jdk_headers 0 jni_header)
cmake_path(GET jni_header PARENT_PATH jni_include)
add_library(jni_headers INTERFACE IMPORTED)
target_include_directories(jni_headers INTERFACE ${jni_include} ${jni_include}/linux)

# The browser provides these: GL through WebGL, no threads.
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# The standard library here lacks the floating-point from_chars/to_chars: every C++ source
# gets the standard names from the engine's own.
add_compile_options("SHELL:$<$<COMPILE_LANGUAGE:CXX>:-include ${PROJECT_SOURCE_DIR}/engine/core/StdCharConvShim.h>")
# RapidJSON's iterators compare in a way C++20 finds ambiguous; clang says so at every loop of
# ours over a JSON object (GCC, natively, does not).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-ambiguous-reversed-operator>)
# A fix to this emscripten's in-memory file system, for every program (the page and the suites).
set(VANTORELLE_WEB_PRE_JS ${PROJECT_SOURCE_DIR}/engine/storage/MemfsRenameWeb.js)
add_link_options("SHELL:--pre-js ${VANTORELLE_WEB_PRE_JS}")
