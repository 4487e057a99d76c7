# Every third-party library comes from the system (Debian packages, see scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(pugixml REQUIRED)
find_package(RapidJSON QUIET)

pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

# mbed TLS 2.x on Debian ships no CMake or pkg-config files.
find_path(MBEDTLS_INCLUDE_DIR mbedtls/aes.h REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
add_library(mbedcrypto INTERFACE IMPORTED)
target_include_directories(mbedcrypto INTERFACE ${MBEDTLS_INCLUDE_DIR})
target_link_libraries(mbedcrypto INTERFACE ${MBEDCRYPTO_LIBRARY})

if(NOT TARGET rapidjson)
    find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
    add_library(rapidjson INTERFACE IMPORTED)
    target_include_directories(rapidjson INTERFACE ${RAPIDJSON_INCLUDE_DIR})
endif()

# The JDK (scripts/setup): javac and jar build the Java host, jni.h the library's JNI side.
# FindJNI looks in a few fixed places; without JAVA_HOME, the JDK that javac belongs to is used.
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    file(REAL_PATH ${Java_JAVAC_EXECUTABLE} javac_path)
    cmake_path(GET javac_path PARENT_PATH java_bin)
    cmake_path(GET java_bin PARENT_PATH JAVA_HOME)
endif()
# Only jni.h and the VM are needed: a headless JDK has no AWT.
find_package(JNI REQUIRED COMPONENTS JVM)
include(UseJava)
# Headers only: the library is loaded by a JVM and must not link one of its own.
add_library(jni_headers INTERFACE IMPORTED)
target_include_directories(jni_headers INTERFACE ${JNI_INCLUDE_DIRS})
