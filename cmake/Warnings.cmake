# One interface target carries the project's warning flags; every target links it.
add_library(viltar_warnings INTERFACE)
target_compile_options(viltar_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Wimplicit-fallthrough -Wdouble-promotion)
if(VILTAR_WARNINGS_AS_ERRORS)
    target_compile_options(viltar_warnings INTERFACE -Werror)
endif()
