# Build settings: the values every component must agree on. They become a generated header for
# the code, and a key file for the content tools and the server.
set(VANTORELLE_CIPHER_KEY "Qm7vTz2RkLp9XwAe4NcY8s" CACHE STRING
    "22-character key of the string cipher (app, level archive, map page and server)")
set(VANTORELLE_SERVER_URL "http://127.0.0.1:8390/" CACHE STRING
    "Base URL of the game server; actions are appended as <action>.do")
set(VANTORELLE_SERVER_CA_FILE "" CACHE STRING
    "PEM file of a private certificate authority for an https server URL (empty: the system's)")
# The IDCode travels with every request: only a server on this machine may be spoken to in clear.
if(VANTORELLE_SERVER_URL MATCHES "^http://"
   AND NOT VANTORELLE_SERVER_URL MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])[:/]")
    message(WARNING "VANTORELLE_SERVER_URL is plain http to another machine; use https")
endif()
set(VANTORELLE_SHARE_LINK "https://vantorelle.example/play" CACHE STRING
    "Web address appended to every shared text")

string(LENGTH "${VANTORELLE_CIPHER_KEY}" _key_length)
if(NOT _key_length EQUAL 22)
    message(FATAL_ERROR "VANTORELLE_CIPHER_KEY must be 22 characters, got ${_key_length}")
endif()

set(VANTORELLE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
    ${VANTORELLE_GENERATED_DIR}/vantorelle/BuildSettings.h @ONLY)
file(WRITE ${VANTORELLE_GENERATED_DIR}/cipher.key "${VANTORELLE_CIPHER_KEY}")
set(VANTORELLE_KEY_FILE ${VANTORELLE_GENERATED_DIR}/cipher.key)

add_library(vantorelle_settings INTERFACE)
target_include_directories(vantorelle_settings INTERFACE ${VANTORELLE_GENERATED_DIR})
