# Test support for the application shell.

# Plug-in modules for the shell tests: shared objects named *.qxmod beside
# the test programs, which is the folder modules are loaded from.
foreach(variant test nodestroy)
  add_library(qxmod_${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/core/shell/fixtures/testmodule.cpp)
  target_include_directories(qxmod_${variant} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(qxmod_${variant} PROPERTIES
    PREFIX "" OUTPUT_NAME ${variant} SUFFIX ".qxmod"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(TARGET test_core_shell)
    add_dependencies(test_core_shell qxmod_${variant})
  endif()
endforeach()
target_compile_definitions(qxmod_nodestroy PRIVATE QX_TESTMOD_NO_DESTROY)

# The event tests build SDL events by hand.
foreach(t test_core_shell test_backend_sdl)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE PkgConfig::SDL2)
  endif()
endforeach()
