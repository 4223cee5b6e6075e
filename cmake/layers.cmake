# Layers as a link-time and include-time fact.
#
# stikr_include_root(NAME SOURCE_DIR FOLDER...) makes build/layers/NAME/ hold a link to each
# SOURCE_DIR/FOLDER and sets STIKR_INCLUDE_ROOT to it. A target compiled against that root
# alone finds "FOLDER/x.h" for the listed folders and nothing else. A folder may be nested
# ("host/drive"); a folder that holds other layers' folders ("host") is linked file by file,
# so that listing it opens none of its subfolders.
#
# stikr_layer(NAME [USES LOWER...]) adds the library stikr_ID (ID is NAME with "_" for "/")
# from src/NAME/*.cpp, compiled against a root of LOWER... and NAME, and linked to the lower
# layers' libraries.

set(STIKR_LAYERS "" CACHE INTERNAL "the layers, lowest first")
set(STIKR_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

function(stikr_include_root name source_dir)
  set(root ${STIKR_LAYER_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true ${source_dir}/${folder}/*)
    set(nested FALSE)
    foreach(entry IN LISTS entries)
      if(IS_DIRECTORY ${entry})
        set(nested TRUE)
      endif()
    endforeach()
    if(nested)
      stikr_link_files(${source_dir}/${folder} ${root}/${folder})
    else()
      file(CREATE_LINK ${source_dir}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(STIKR_INCLUDE_ROOT ${root} PARENT_SCOPE)
endfunction()

# Links each header of `from` (not its subfolders) into the directory `to`, which may already
# hold links to some of those subfolders.
function(stikr_link_files from to)
  file(MAKE_DIRECTORY ${to})
  file(GLOB files CONFIGURE_DEPENDS ${from}/*.h)
  foreach(file IN LISTS files)
    get_filename_component(leaf ${file} NAME)
    file(CREATE_LINK ${file} ${to}/${leaf} SYMBOLIC)
  endforeach()
endfunction()

# The identifier of a layer: its folder with "_" for "/" ("host/drive" -> "host_drive").
function(stikr_layer_id name out)
  string(REPLACE "/" "_" id ${name})
  set(${out} ${id} PARENT_SCOPE)
endfunction()

function(stikr_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "USES")
  stikr_layer_id(${name} id)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(stikr_${id} STATIC ${sources})
  stikr_include_root(${id} ${PROJECT_SOURCE_DIR}/src ${LAYER_USES} ${name})
  target_include_directories(stikr_${id} PRIVATE ${STIKR_INCLUDE_ROOT})
  foreach(lower IN LISTS LAYER_USES)
    stikr_layer_id(${lower} lower_id)
    target_link_libraries(stikr_${id} PUBLIC stikr_${lower_id})
  endforeach()
  set(STIKR_LAYERS ${STIKR_LAYERS} ${name} CACHE INTERNAL "the layers, lowest first")
  set(STIKR_USES_${id} ${LAYER_USES} ${name} CACHE INTERNAL "the folders layer ${name} may include")
  stikr_layer_headers(${name})
endfunction()

# Every header of a layer compiled on its own against the layer's root: a header that only
# higher layers include is held to its layer too (and shown to include what it uses).
function(stikr_layer_headers name)
  stikr_layer_id(${name} id)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${name}/*.h)
  set(sources "")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} header_id)
    set(source ${CMAKE_BINARY_DIR}/layer-headers/${header_id}.cpp)
    set(content "#include \"${header}\"\n")
    if(EXISTS ${source})
      file(READ ${source} old)
    endif()
    if(NOT old STREQUAL content)
      file(WRITE ${source} ${content})
    endif()
    list(APPEND sources ${source})
  endforeach()
  if(sources)
    add_library(stikr_${id}_headers OBJECT ${sources})
    target_include_directories(stikr_${id}_headers PRIVATE ${STIKR_LAYER_ROOTS}/${id})
    target_link_libraries(stikr_${id}_headers PRIVATE $<TARGET_PROPERTY:stikr_${id},INTERFACE_LINK_LIBRARIES>)
    add_dependencies(stikr_${id} stikr_${id}_headers)
  endif()
endfunction()

# The proof that the roots hold: for each layer and each folder it may not use, a compile of
# `#include "FOLDER/header.h"` against the layer's root, which must fail with the header not
# found. One test per pair, named layers.LAYER_cannot_include_FOLDER.
function(stikr_layer_checks)
  foreach(layer IN LISTS STIKR_LAYERS)
    stikr_layer_id(${layer} layer_id)
    foreach(folder IN LISTS STIKR_LAYERS)
      if(folder IN_LIST STIKR_USES_${layer_id})
        continue()
      endif()
      stikr_layer_id(${folder} folder_id)
      file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
      list(GET headers 0 header)
      set(source ${CMAKE_BINARY_DIR}/layer-checks/${layer_id}_includes_${folder_id}.cpp)
      file(WRITE ${source} "#include \"${header}\"\n")
      string(REPLACE "." "\\." pattern ${header})
      set(test layers.${layer_id}_cannot_include_${folder_id})
      add_test(NAME ${test}
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${STIKR_LAYER_ROOTS}/${layer_id} ${source})
      set_tests_properties(${test} PROPERTIES
        PASS_REGULAR_EXPRESSION "${pattern}.*(No such file or directory|file not found)")
    endforeach()
  endforeach()
endfunction()
