# Adds each listed subfolder that has a CMakeLists.txt.
function(zk_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# zk_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest executable, its
# tests registered with CTest one by one.
function(zk_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Helpers shared by the suites of several folders.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # Tests find the source tree (fixtures) and the build tree (tools, built
  # templates) through these macros.
  target_compile_definitions(${T_NAME} PRIVATE
    ZK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# zk_glob_library(NAME name [STATIC] [LIBS ...] [SUBDIRS ...]): a library of
# every .cpp in the current folder (and the listed subfolders), public headers
# here. The platform libraries are shared: the console and every plug-in use
# one runtime, one set of components and one database session. The system's
# own units (STATIC) are compiled into each plug-in, so that every plug-in
# keeps its own state (its e-mail queue, its service, its settings).
function(zk_glob_library)
  cmake_parse_arguments(L "STATIC" "NAME" "LIBS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d IN LISTS L_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(scope PUBLIC)
  if(sources)
    if(L_STATIC)
      add_library(${L_NAME} STATIC ${sources})
    else()
      add_library(${L_NAME} SHARED ${sources})
    endif()
  else()  # headers only, so far
    add_library(${L_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${L_NAME} ${scope} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(lib IN LISTS L_LIBS)
    if(TARGET ${lib} OR NOT lib MATCHES "^zk_")
      target_link_libraries(${L_NAME} ${scope} ${lib})
    endif()
  endforeach()
endfunction()

# zk_glob_tests(PREFIX p LIBS ...): one GoogleTest executable per *_test.cpp
# in the current folder, named p_<file>.
function(zk_glob_tests)
  cmake_parse_arguments(T "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(libs)
  foreach(lib IN LISTS T_LIBS)
    if(TARGET ${lib} OR NOT lib MATCHES "^zk_")
      list(APPEND libs ${lib})
    endif()
  endforeach()
  foreach(t IN LISTS tests)
    get_filename_component(name ${t} NAME_WE)
    zk_add_test(NAME ${T_PREFIX}_${name} SOURCES ${t} LIBS ${libs})
  endforeach()
endfunction()

# zk_add_plugin: the plug-in libraries the console loads.
include(${CMAKE_CURRENT_LIST_DIR}/ZKPlugin.cmake)
