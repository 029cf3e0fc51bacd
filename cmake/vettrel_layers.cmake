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

