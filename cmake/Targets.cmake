# Conventions that keep folder CMakeLists short: every source under a folder
# belongs to that folder's library, every test folder is one test program,
# every benchmark file is one benchmark program.

# qx_glob_sources(<var> <dir>... [EXCLUDE <regex>...])
function(qx_glob_sources var)
  cmake_parse_arguments(G "" "" "EXCLUDE" ${ARGN})
  set(result)
  foreach(dir ${G_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  foreach(rx ${G_EXCLUDE})
    list(FILTER result EXCLUDE REGEX "${rx}")
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()


# Every project target includes from the repository root and the generated folder.
add_library(qx_includes INTERFACE)
target_include_directories(qx_includes INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)

# The libraries' and the test programs' files compile in batches, each batch
# as one source (CMake's unity build): compiled one by one, every file parsed
# the same standard, gtest and project headers again, which was most of the
# build's work. So names local to one file (an anonymous namespace, static)
# must not clash with another's in the same library or test folder; a batch
# size of 0 puts each whole library or folder in one batch, to find any clash.
set(QX_UNITY_BATCH 8 CACHE STRING "Files compiled together in one batch (0: a whole library or test folder)")

# qx_add_library(<name> <sources>...): a static library, or an interface
# library while the folder holds no sources yet.
function(qx_add_library name)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    # C++ libraries compile in batches of files (see QX_UNITY_BATCH); the
    # interpreter's C stays file by file, as its sources are written to be.
    if(NOT name STREQUAL "qxlua")
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QX_UNITY_BATCH})
    endif()
    set(${name}_KIND PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
  endif()
endfunction()

# qx_link(<target> <public libs> PRIVATE <private libs>) that works on both kinds.
function(qx_link target)
  cmake_parse_arguments(L "" "" "PRIVATE" ${ARGN})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${L_UNPARSED_ARGUMENTS})
  else()
    target_link_libraries(${target} PUBLIC ${L_UNPARSED_ARGUMENTS} PRIVATE ${L_PRIVATE})
  endif()
endfunction()

# qx_sanitizer_defaults(<program>): in the sanitizer build, the runtime
# settings the program starts with (backend/sdl/sanitizerdefaults.cpp),
# compiled once for every program.
if(QX_SANITIZE)
  add_library(qxsanitizerdefaults OBJECT ${CMAKE_SOURCE_DIR}/backend/sdl/sanitizerdefaults.cpp)
endif()
function(qx_sanitizer_defaults target)
  if(QX_SANITIZE)
    target_link_libraries(${target} PRIVATE qxsanitizerdefaults)
  endif()
endfunction()
