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
