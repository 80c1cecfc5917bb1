# One static library per code folder: every .cpp/.h of the folder, picked up by glob so that
# adding a file needs no edit here.
set(RZ_PCH_HEADERS <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QVariant>
    <QDir> <QFile> <QFileInfo> <QDateTime> <memory> <vector> <string> <functional>)

# One precompiled header for the whole tree: a .gch of the Qt headers is over 100 MB, so each
# target making its own cost more than it saved.
function(rz_use_pch target)
  if(NOT TARGET rz_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/rz_pch.cpp "// precompiled header carrier\n")
    add_library(rz_pch STATIC ${CMAKE_BINARY_DIR}/rz_pch.cpp)
    target_link_libraries(rz_pch PUBLIC Qt6::Core)
    target_precompile_headers(rz_pch PRIVATE ${RZ_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM rz_pch)
endfunction()

function(rz_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  rz_use_pch(${name})
endfunction()

# Test executable of one folder under tests/: every .cpp of the folder, one CTest entry per test.
function(rz_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${_srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE rz_testsupport ${ARG_DEPS})
  rz_use_pch(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;RZ_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/fixtures;RZ_SHIPPED_PROGRAM_DIR=${PROGRAM_DIR}")
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, so a new folder needs no edit of its
# parent.
function(rz_add_subdirs)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(c ${_children})
    if(IS_DIRECTORY ${c} AND EXISTS ${c}/CMakeLists.txt)
      add_subdirectory(${c})
    endif()
  endforeach()
endfunction()
