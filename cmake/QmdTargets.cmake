# qmd_component(<target>): the warning set every engine target is built with.
function(qmd_component target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         -Wno-sign-conversion -Werror=return-type)
endfunction()

# qmd_add_layer(<name> [DEPENDS <layer targets...>] [PRIVATE <libraries...>]): the library
# qmd_<name> of one engine layer, from the sources of its own folder src/<name>/ (never a
# subfolder or another layer's). DEPENDS names only layers below it; scripts/check_layers holds
# the order and fails the build on an include that goes up or around a missing dependency.
# With QMD_LAYER_UNITY its units are compiled QMD_LAYER_BATCH to an object (QMD_LAYER_BATCH_<name>
# for this layer, when set), in file name order, but those listed in QMD_LAYER_ALONE and those
# with options of their own (CMake leaves them out of a batch). Any units of a layer may share an
# object: none declares a file-local name, macro or using-directive that another unit of its
# layer declares or uses otherwise, nor a file-local function named like one the layer's headers
# declare (batched first, it would hide that one from the units after it).
function(qmd_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "DEPENDS;PRIVATE")
  file(GLOB _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(qmd_${name} STATIC ${_sources})
  target_include_directories(qmd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qmd_${name} PUBLIC ${LAYER_DEPENDS} PRIVATE ${LAYER_PRIVATE})
  qmd_component(qmd_${name})
  set(_batch 1)
  if(QMD_LAYER_UNITY)
    set(_batch ${QMD_LAYER_BATCH})
    if(DEFINED QMD_LAYER_BATCH_${name})
      set(_batch ${QMD_LAYER_BATCH_${name}})
    endif()
  endif()
  if(_batch GREATER 1)
    # Relative includes in the generated batch files, so that a fresh clone's batches hit the
    # compiler cache that another checkout filled (CMake 4.0 and later; older ones ignore it).
    set_target_properties(qmd_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${_batch} UNITY_BUILD_RELOCATABLE ON)
    foreach(_alone IN LISTS QMD_LAYER_ALONE)
      if(_alone MATCHES "^${name}/")
        set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/${_alone} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  if(QMD_LAYER_PCH)
    qmd_common_headers(_common FOLLOW ${PROJECT_SOURCE_DIR}/src UNITS ${_sources})
    if(_common)
      qmd_precompile(qmd_${name} ${_common})
    endif()
  endif()
endfunction()

# qmd_common_headers(<out> [FIRST <headers...>] [FOLLOW <folders...>] UNITS <units...>): the
# first headers and the headers that at least a quarter of the units reach (two units at least),
# as they are written. Without FOLLOW only the units' own lines count, and a header beside the
# units (no folder in its name) is left to them, since the precompiled header is compiled
# elsewhere. With FOLLOW a project header (found in one of the folders, or beside the file that
# includes it) is read in turn, so it counts for every unit that reaches it through others (an
# engine unit includes its own header, which brings the layer's heavy ones); a header beside its
# includer is named from the followed folder that holds it. Fewer units than QMD_PCH_MIN_UNITS
# (three at least) get none: the precompiled header costs about as much as a heavy unit, and
# g++'s is a file of a few hundred megabytes.
function(qmd_common_headers out)
  cmake_parse_arguments(PARSE_ARGV 1 COMMON "" "" "FIRST;FOLLOW;UNITS")
  set(_units_list ${COMMON_UNITS})
  list(LENGTH _units_list _units)
  set(_fewest 3)
  if(QMD_PCH_MIN_UNITS GREATER _fewest)
    set(_fewest ${QMD_PCH_MIN_UNITS})
  endif()
  if(_units LESS _fewest)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(_seen "")
  set(_unit_number 0)
  foreach(_src IN LISTS _units_list)
    math(EXPR _unit_number "${_unit_number} + 1")
    set(_in_unit "")
    set(_files "${_src}")
    # A file is queued once a unit: its mark holds the number of the last unit that queued it.
    string(MAKE_C_IDENTIFIER "${_src}" _src_key)
    set(_queued_${_src_key} ${_unit_number})
    while(_files)
      list(POP_FRONT _files _file)
      _qmd_resolved_includes("${_file}" "${COMMON_FOLLOW}" _names _paths _keys)
      foreach(_header _path _key IN ZIP_LISTS _names _paths _keys)
        list(APPEND _in_unit "${_header}")
        if(NOT _path STREQUAL "-" AND NOT "${_queued_${_key}}" STREQUAL "${_unit_number}")
          set(_queued_${_key} ${_unit_number})
          list(APPEND _files "${_path}")
        endif()
      endforeach()
    endwhile()
    list(REMOVE_DUPLICATES _in_unit)
    foreach(_header IN LISTS _in_unit)
      string(MAKE_C_IDENTIFIER "${_header}" _key)
      if(NOT DEFINED _count_${_key})
        set(_count_${_key} 0)
        list(APPEND _seen "${_header}")
      endif()
      math(EXPR _count_${_key} "${_count_${_key}} + 1")
    endforeach()
  endforeach()
  set(_common ${COMMON_FIRST})
  foreach(_header IN LISTS _seen)
    # A text included inside a body (a table of cases) is no header of its own.
    if(_header MATCHES "^\"[^/]*\"$" OR NOT _header MATCHES "^<|\\.(h|hpp)\"?$")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${_header}" _key)
    math(EXPR _four_times "${_count_${_key}} * ${QMD_PCH_SHARE}")
    if(_count_${_key} GREATER_EQUAL 2 AND _four_times GREATER_EQUAL _units)
      list(APPEND _common "${_header}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _common)
  set(${out} "${_common}" PARENT_SCOPE)
endfunction()

# The #include lines of one file, as written; read once per configure.
# _qmd_resolved_includes(<file> <folders> <names> <paths> <keys>): the file's includes as
# qmd_common_headers counts them (a header beside its includer named from the followed folder that
# holds it), each with the project file it reads when it is followed ("-" when not) and that
# file's key; worked out once a file and folder list, where every unit reaching the file had
# worked them out again (most of a clang tree's configure time).
function(_qmd_resolved_includes file folders out_names out_paths out_keys)
  string(MAKE_C_IDENTIFIER "${file}|${folders}" _key)
  get_property(_known GLOBAL PROPERTY _qmd_resolved_${_key} SET)
  if(NOT _known)
    _qmd_includes_of("${file}" _headers)
    set(_names "")
    set(_paths "")
    set(_keys "")
    foreach(_header IN LISTS _headers)
      set(_path "")
      if(folders AND _header MATCHES "^\"(.+)\"$")
        set(_name "${CMAKE_MATCH_1}")
        if(NOT _name MATCHES "/")
          get_filename_component(_dir "${file}" DIRECTORY)
          if(EXISTS "${_dir}/${_name}")
            set(_path "${_dir}/${_name}")
            # Named from the folder that holds it, as the units' include path finds it: a
            # checkout's own path in the generated header would make every clone's precompiled
            # header, and every unit that reads it, a miss in the compiler cache.
            set(_header "${_path}")
            foreach(_folder IN LISTS folders)
              string(FIND "${_path}" "${_folder}/" _at)
              if(_at EQUAL 0)
                file(RELATIVE_PATH _relative "${_folder}" "${_path}")
                set(_header "\"${_relative}\"")
                break()
              endif()
            endforeach()
          endif()
        else()
          foreach(_folder IN LISTS folders)
            if(NOT _path AND EXISTS "${_folder}/${_name}")
              set(_path "${_folder}/${_name}")
            endif()
          endforeach()
        endif()
      endif()
      list(APPEND _names "${_header}")
      if(_path)
        string(MAKE_C_IDENTIFIER "${_path}" _path_key)
        list(APPEND _paths "${_path}")
        list(APPEND _keys "${_path_key}")
      else()
        list(APPEND _paths "-")
        list(APPEND _keys "-")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY _qmd_resolved_${_key} "${_names}")
    set_property(GLOBAL PROPERTY _qmd_resolved_paths_${_key} "${_paths}")
    set_property(GLOBAL PROPERTY _qmd_resolved_keys_${_key} "${_keys}")
  endif()
  get_property(_names GLOBAL PROPERTY _qmd_resolved_${_key})
  get_property(_paths GLOBAL PROPERTY _qmd_resolved_paths_${_key})
  get_property(_keys GLOBAL PROPERTY _qmd_resolved_keys_${_key})
  set(${out_names} "${_names}" PARENT_SCOPE)
  set(${out_paths} "${_paths}" PARENT_SCOPE)
  set(${out_keys} "${_keys}" PARENT_SCOPE)
endfunction()

function(_qmd_includes_of file out)
  string(MAKE_C_IDENTIFIER "${file}" _key)
  get_property(_known GLOBAL PROPERTY _qmd_includes_${_key} SET)
  if(NOT _known)
    # A header included under a condition (a platform's, an instruction set's) is left to the
    # unit: the precompiled header holds only what every build of it reads.
    file(STRINGS "${file}" _lines REGEX "^#[ ]*(include [<\"][^>\"]+[>\"]|if|endif)")
    set(_headers "")
    set(_depth 0)
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "^#[ ]*if")
        math(EXPR _depth "${_depth} + 1")
      elseif(_line MATCHES "^#[ ]*endif")
        math(EXPR _depth "${_depth} - 1")
      elseif(_depth EQUAL 0)
        string(REGEX REPLACE "^#include ([<\"][^>\"]+[>\"]).*" "\\1" _header "${_line}")
        list(APPEND _headers "${_header}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY _qmd_includes_${_key} "${_headers}")
  endif()
  get_property(_headers GLOBAL PROPERTY _qmd_includes_${_key})
  set(${out} "${_headers}" PARENT_SCOPE)
endfunction()

# qmd_precompile(<target> <headers...>): the target's units read the headers from one
# precompiled header.
function(qmd_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  # Without its time stamps the precompiled header can be taken from the compiler cache.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
