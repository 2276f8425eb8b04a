# qmd_component(<target>): the warning set every engine target is built with.
function(qmd_component target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         -Wno-sign-conversion -Werror=return-type)
endfunction()

# qmd_add_library(<target> <sources...>): one static library per component folder.
function(qmd_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  qmd_component(${target})
endfunction()
