# How the build keeps the layers apart.

# vettrel_layer_headers(<target> <folder> <PUBLIC|PRIVATE|INTERFACE>)
# Lets <target> (and, when PUBLIC, whatever links it) include "<folder>/x.h"
# and nothing else of the tree. The include root is a folder of the build
# tree holding a single link to the source folder, so a layer that does not
# link another cannot include its headers either.
function(vettrel_layer_headers target folder scope)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The engines' C headers are reachable only from a provider's library. Every
# other target finds stand-ins that stop the build with a message first
# (searched before the system's folders). A target opts out with the property
# VETTREL_ENGINE_HEADERS: ALL for a provider library, or the list of its
# sources (as its SOURCES name them) that may include them. The guard of a
# single source is a property of the file, so it holds for every target of
# the same folder that compiles that file.
set(VETTREL_ENGINE_HEADER_GUARD ${CMAKE_CURRENT_LIST_DIR}/engine_header_guard)
define_property(TARGET PROPERTY VETTREL_ENGINE_HEADERS
  BRIEF_DOCS "ALL, or the sources that may include an engine's C headers"
  FULL_DOCS "Targets without it get the engine header guard on every source.")

function(vettrel_guard_engine_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(allowed ${t} VETTREL_ENGINE_HEADERS)
    if(NOT allowed)
      target_include_directories(${t} BEFORE PRIVATE ${VETTREL_ENGINE_HEADER_GUARD})
    elseif(NOT allowed STREQUAL "ALL")
      get_target_property(sources ${t} SOURCES)
      get_target_property(source_dir ${t} SOURCE_DIR)
      foreach(s IN LISTS sources)
        if(s IN_LIST allowed OR NOT s MATCHES "\\.(c|cc|cpp)$")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        set_property(SOURCE ${path} TARGET_DIRECTORY ${t} APPEND PROPERTY INCLUDE_DIRECTORIES
                     ${VETTREL_ENGINE_HEADER_GUARD})
      endforeach()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    vettrel_guard_engine_headers(${d})
  endforeach()
endfunction()
