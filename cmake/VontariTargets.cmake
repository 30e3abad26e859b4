# Helpers shared by every target of the project.

# Warnings for our own code; -Werror when VONTARI_WERROR is on (CI).
function(vontari_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(VONTARI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A static layer library built from every .cpp below the given folders (non-recursive per folder).
# vontari_add_layer(NAME DIRS dir... LINKS lib...)
function(vontari_add_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  vontari_warnings(${name})
endfunction()

# A Qt Test program registered with CTest.
# vontari_add_test(NAME SOURCES src... LINKS lib... LABELS label... [ENVIRONMENT k=v...] [TIMEOUT s])
function(vontari_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE Qt6::Test vontari_test_support ${ARG_LINKS})
  vontari_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;VONTARI_SOURCE_DIR=${PROJECT_SOURCE_DIR};VONTARI_BUILD_DIR=${CMAKE_BINARY_DIR};VONTARI_BIN_DIR=${VONTARI_BIN_DIR};${ARG_ENVIRONMENT}")
endfunction()
