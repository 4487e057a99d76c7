# Warnings on for our own targets; CI turns them into errors.
option(VANTORELLE_WERROR "Treat warnings as errors" OFF)

add_library(vantorelle_warnings INTERFACE)
target_compile_options(vantorelle_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Woverloaded-virtual)
if(VANTORELLE_WERROR)
    target_compile_options(vantorelle_warnings INTERFACE -Werror)
endif()
