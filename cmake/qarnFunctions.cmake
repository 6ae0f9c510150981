# qarn_add_scanner: generates a scanner from a qarn specification at build time and adds it to a
# target's sources. Included by qarnConfig.cmake for an installed qarn and by qarn's own
# CMakeLists.txt for a qarn built in the same tree (add_subdirectory or FetchContent). Both define
# qarn::qarn with the property QARN_SKELETON_DIR, the directory of the skeletons it uses.
#
#   qarn_add_scanner(<target> <file.l> [OUTPUT <file.c>] [HEADER <file.h>]
#                    [OPTIONS <qarn options>...])
#
# <file.l> is taken relative to the current source directory; OUTPUT (default <name>.qarn.c) and
# HEADER relative to the current binary directory. qarn writes its messages as FILE:LINE: error:
# TEXT (--messages=gnu), as compilers do. OPTIONS are given to qarn before the file,
# each as one argument (-f, -cem, -i, ...). HEADER passes -H<file.h> to qarn, lists the header as
# an output and adds its directory to the target's include directories, so that the target's
# other sources #include it by name. The scanner (and header) are generated again when the .l
# file, qarn or its skeletons change. Call it in the directory that defines <target>.
function(qarn_add_scanner target spec)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "OUTPUT;HEADER" "OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qarn_add_scanner: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "qarn_add_scanner: ${target} is not a target")
  endif()
  get_filename_component(spec ${spec} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(spec_name ${spec} NAME)
  get_filename_component(spec_stem ${spec} NAME_WE)
  if(NOT arg_OUTPUT)
    set(arg_OUTPUT ${spec_stem}.qarn.c)
  endif()
  get_filename_component(output ${arg_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(outputs ${output})
  set(header_option)
  if(arg_HEADER)
    get_filename_component(header ${arg_HEADER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND outputs ${header})
    set(header_option -H${header})
  endif()
  foreach(file IN LISTS outputs)
    get_filename_component(directory ${file} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
  endforeach()
  get_target_property(skeleton_dir qarn::qarn QARN_SKELETON_DIR)
  # QARNPATH and INIT are unset so that qarn takes the skeletons of its own installation or
  # build tree, whatever the environment of the build says.
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E env --unset=QARNPATH --unset=INIT
            $<TARGET_FILE:qarn::qarn> --messages=gnu ${arg_OPTIONS} ${header_option}
            -o${output} ${spec}
    DEPENDS ${spec} qarn::qarn ${skeleton_dir}/skel.qrn ${skeleton_dir}/fastskel.qrn
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "Generating scanner from ${spec_name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  if(arg_HEADER)
    get_filename_component(header_dir ${header} DIRECTORY)
    target_include_directories(${target} PRIVATE ${header_dir})
  endif()
endfunction()
