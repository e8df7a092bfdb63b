# The end-to-end tests run a copy of the real program with a test harness
# library beside it; the harness lives in its own folder so that the
# program in bin/ never loads it.
add_library(qxharness MODULE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fixtures/harness.cpp)
target_link_libraries(qxharness PRIVATE PkgConfig::SDL2)
set_target_properties(qxharness PROPERTIES
  PREFIX "" OUTPUT_NAME qxHarness SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/e2e)
if(TARGET test_e2e)
  add_dependencies(test_e2e qxharness quillmere cursorgen qxmod_test)
endif()
# A person at a bare X server (Xvfb) plays through the X test extension.
find_package(X11)
if(TARGET test_e2e AND X11_FOUND AND X11_XTest_FOUND)
  target_link_libraries(test_e2e PRIVATE X11::X11 X11::Xtst)
  target_compile_definitions(test_e2e PRIVATE QX_HAVE_XTEST=1)
endif()
