# One place for the warning flags every target of ours builds with.
add_library(combinations_warnings INTERFACE)
target_compile_options(combinations_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
if(COMBINATIONS_WERROR)
  target_compile_options(combinations_warnings INTERFACE -Werror)
endif()
