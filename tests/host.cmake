# Collation libraries for the shell tests: "qxlocale.so" with and without its
# entry, each in a folder of its own so no test program finds one beside it.
foreach(variant with without)
  add_library(qxlocale_${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/core/shell/fixtures/testcollate.cpp)
  set_target_properties(qxlocale_${variant} PROPERTIES
    PREFIX "" OUTPUT_NAME qxlocale SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/collate/${variant})
  if(TARGET test_core_shell)
    add_dependencies(test_core_shell qxlocale_${variant})
  endif()
endforeach()
target_compile_definitions(qxlocale_without PRIVATE QX_TESTCOLLATE_NO_ENTRY)
