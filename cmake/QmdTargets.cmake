# qmd_component(<target>): the warning set every engine target is built with.
function(qmd_component target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         -Wno-sign-conversion -Werror=return-type)
endfunction()

# qmd_add_layer(<name> [DEPENDS <layer targets...>] [PRIVATE <libraries...>]): the library
# qmd_<name> of one engine layer, from the sources of its own folder src/<name>/ (never a
# subfolder or another layer's). DEPENDS names only layers below it; scripts/check_layers holds
# the order and fails the build on an include that goes up or around a missing dependency.
function(qmd_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "DEPENDS;PRIVATE")
  file(GLOB _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(qmd_${name} STATIC ${_sources})
  target_include_directories(qmd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qmd_${name} PUBLIC ${LAYER_DEPENDS} PRIVATE ${LAYER_PRIVATE})
  qmd_component(qmd_${name})
endfunction()
