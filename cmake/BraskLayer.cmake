# SPDX-License-Identifier: MIT
# A folder of the source tree as one library. Its headers are reached as "FOLDER/name.h"
# through an include root of the library's own in the build tree, which holds only a link
# FOLDER -> the source folder: what does not link the library cannot include its headers.
function(brask_expose_folder target folder)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# brask_layer(TARGET FOLDER SOURCES... [LINKS targets...])
function(brask_layer target folder)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;LINKS")
    add_library(${target} STATIC ${ARG_SOURCES})
    brask_expose_folder(${target} ${folder})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    set_property(GLOBAL APPEND PROPERTY BRASK_LAYERS ${target})
endfunction()
