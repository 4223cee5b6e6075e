# Layers as a link-time and include-time fact.
#
# stikr_include_root(NAME SOURCE_DIR FOLDER...) makes build/layers/NAME/ hold a link to each
# SOURCE_DIR/FOLDER and sets STIKR_INCLUDE_ROOT to it. A target compiled against that root
# alone finds "FOLDER/x.h" for the listed folders and nothing else.
#
# stikr_layer(NAME [USES LOWER...]) adds the library stikr_NAME from src/NAME/*.cpp, compiled
# against a root of LOWER... and NAME, and linked to the lower layers' libraries.

set(STIKR_LAYERS "" CACHE INTERNAL "the layers, lowest first")
set(STIKR_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

function(stikr_include_root name source_dir)
  set(root ${STIKR_LAYER_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${source_dir}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(STIKR_INCLUDE_ROOT ${root} PARENT_SCOPE)
endfunction()

function(stikr_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "USES")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(stikr_${name} STATIC ${sources})
  stikr_include_root(${name} ${PROJECT_SOURCE_DIR}/src ${LAYER_USES} ${name})
  target_include_directories(stikr_${name} PRIVATE ${STIKR_INCLUDE_ROOT})
  foreach(lower IN LISTS LAYER_USES)
    target_link_libraries(stikr_${name} PUBLIC stikr_${lower})
  endforeach()
  set(STIKR_LAYERS ${STIKR_LAYERS} ${name} CACHE INTERNAL "the layers, lowest first")
  set(STIKR_USES_${name} ${LAYER_USES} ${name} CACHE INTERNAL "the folders layer ${name} may include")
  stikr_layer_headers(${name})
endfunction()

# Every header of a layer compiled on its own against the layer's root: a header that only
# higher layers include is held to its layer too (and shown to include what it uses).
function(stikr_layer_headers name)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${name}/*.h)
  set(sources "")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} id)
    set(source ${CMAKE_BINARY_DIR}/layer-headers/${id}.cpp)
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
    add_library(stikr_${name}_headers OBJECT ${sources})
    target_include_directories(stikr_${name}_headers PRIVATE ${STIKR_LAYER_ROOTS}/${name})
    target_link_libraries(stikr_${name}_headers PRIVATE $<TARGET_PROPERTY:stikr_${name},INTERFACE_LINK_LIBRARIES>)
    add_dependencies(stikr_${name} stikr_${name}_headers)
  endif()
endfunction()

# The proof that the roots hold: for each layer and each folder it may not use, a compile of
# `#include "FOLDER/header.h"` against the layer's root, which must fail with the header not
# found. One test per pair, named layers.LAYER_cannot_include_FOLDER.
function(stikr_layer_checks)
  foreach(layer IN LISTS STIKR_LAYERS)
    foreach(folder IN LISTS STIKR_LAYERS)
      if(folder IN_LIST STIKR_USES_${layer})
        continue()
      endif()
      file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
      list(GET headers 0 header)
      set(source ${CMAKE_BINARY_DIR}/layer-checks/${layer}_includes_${folder}.cpp)
      file(WRITE ${source} "#include \"${header}\"\n")
      string(REPLACE "." "\\." pattern ${header})
      add_test(NAME layers.${layer}_cannot_include_${folder}
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${STIKR_LAYER_ROOTS}/${layer} ${source})
      set_tests_properties(layers.${layer}_cannot_include_${folder} PROPERTIES
        PASS_REGULAR_EXPRESSION "${pattern}.*(No such file or directory|file not found)")
    endforeach()
  endforeach()
endfunction()
