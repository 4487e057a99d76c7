# Warnings on for our own targets; CI turns them into errors. GCC builds every preset but
# `fuzz`, which uses clang: clang has no -Wshadow=local and warns otherwise, so it gets its own
# set.
option(VANTORELLE_WERROR "Treat warnings as errors" OFF)

add_library(vantorelle_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(vantorelle_warnings INTERFACE -Wall -Wextra -Wnon-virtual-dtor
        -Woverloaded-virtual -Wno-unused-parameter -Wno-missing-field-initializers)
else()
    target_compile_options(vantorelle_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
        -Wnon-virtual-dtor -Woverloaded-virtual)
endif()
if(VANTORELLE_WERROR)
    target_compile_options(vantorelle_warnings INTERFACE -Werror)
endif()
