set(RZ_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# One static library per code folder: every .cpp/.h of the folder, picked up by glob so that
# adding a file needs no edit here.
set(RZ_PCH_HEADERS <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QVariant>
    <QDir> <QFile> <QFileInfo> <QDateTime> <memory> <vector> <string> <functional>)

# Precompiled headers shared by many targets: a .gch of the Qt headers is over 100 MB, so each
# target making its own cost more than it saved. One of Qt Core for the libraries (one with the
# widget headers measured no faster) and the tests' one with GoogleTest, whose templates were a
# third of a test file's compile time.
set(RZ_PCH_TEST_HEADERS ${RZ_PCH_HEADERS} <QWidget> <QDialog> <QApplication> <QPainter> <QImage> <QPixmap>
    <QLabel> <QPushButton> <QLineEdit> <QComboBox> <QCheckBox> <QTreeWidget> <QListWidget> <QBoxLayout> <QTimer>
    <QTemporaryDir> <gtest/gtest.h>)

function(rz_pch_carrier carrier headers)
  if(NOT TARGET ${carrier})
    file(WRITE ${CMAKE_BINARY_DIR}/${carrier}.cpp "// precompiled header carrier\n")
    add_library(${carrier} STATIC ${CMAKE_BINARY_DIR}/${carrier}.cpp)
    target_link_libraries(${carrier} PUBLIC ${ARGN})
    target_precompile_headers(${carrier} PRIVATE ${${headers}})
  endif()
endfunction()

# The code of the tests themselves is compiled without optimization, unlike the libraries they
# test: a test batch at -O0 takes about half its -O1 time (code generation is three quarters of
# it), and a test spends its time in the libraries and on the disk. The test header carrier gets
# the same flags, as a reused header must.
set(RZ_TEST_CODE_OPTIONS -O0 CACHE STRING "Compile options of the tests' own code")

# kind: CORE or TEST.
function(rz_use_pch target kind)
  if(kind STREQUAL "TEST")
    rz_pch_carrier(rz_test_pch RZ_PCH_TEST_HEADERS Qt6::Widgets GTest::gtest)
    get_target_property(_carrier_options rz_test_pch COMPILE_OPTIONS)
    if(NOT _carrier_options)
      target_compile_options(rz_test_pch PRIVATE ${RZ_TEST_CODE_OPTIONS})
    endif()
    target_compile_options(${target} PRIVATE ${RZ_TEST_CODE_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM rz_test_pch)
  else()
    rz_pch_carrier(rz_pch RZ_PCH_HEADERS Qt6::Core)
    target_precompile_headers(${target} REUSE_FROM rz_pch)
  endif()
  # Each .cpp of a class with Q_OBJECT ends by including its moc file (moc_<name>.cpp, or <name>.moc
  # for a class in the .cpp), so the moc code compiles in the unity batch that has already parsed
  # the class's headers. The moc collection file stays empty: loading the precompiled headers
  # would be all of its compile.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# moc as the automatic moc step runs it, without the compiler's own include folders (the C++
# library's, the compiler's, /usr/include). moc follows every include it finds, and the C++
# library's headers were most of each run, about two seconds a class; it needs Qt's headers, not
# those (what it writes was compared byte for byte with and without them for every class).
function(rz_quick_moc out)
  get_target_property(_moc Qt6::moc LOCATION)
  set(_cases "")
  foreach(d ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(APPEND _cases "    '-I${d}') ;;\n")
  endforeach()
  set(_script ${CMAKE_BINARY_DIR}/rz-moc)
  set(_text "#!/bin/sh\n# Made by cmake/Modules.cmake (rz_quick_moc).\nfor a do\n  shift\n  case $a in\n${_cases}    *) set -- \"$@\" \"$a\" ;;\n  esac\ndone\nexec '${_moc}' \"$@\"\n")
  # Written only when it changes: a newer moc makes the moc step run again for every class.
  set(_old "")
  if(EXISTS ${_script})
    file(READ ${_script} _old)
  endif()
  if(NOT _old STREQUAL _text)
    file(WRITE ${_script}.new "${_text}")
    file(CHMOD ${_script}.new PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(RENAME ${_script}.new ${_script})
  endif()
  set(${out} ${_script} PARENT_SCOPE)
endfunction()

# The targets made without rz_library or rz_test (the programs' and tools' main files, the tools'
# libraries, the tests' helper programs) take the libraries' precompiled Qt Core headers too:
# each of their files otherwise parses the Qt headers alone, about half of its compile. Left out:
# targets that are not built by default (benchmarks), the ones with options of their own (the fuzz
# targets: a reused header needs the same options), the ones with a C file, the ones that link no
# Qt, and the runtime libraries built with hidden visibility (they hardly use Qt).
function(rz_pch_where_missing dir)
  rz_collect_targets(${dir} _all)
  foreach(t ${_all})
    get_target_property(_type ${t} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(_excluded ${t} EXCLUDE_FROM_ALL)
    get_target_property(_own ${t} PRECOMPILE_HEADERS)
    get_target_property(_reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(_options ${t} COMPILE_OPTIONS)
    get_target_property(_visibility ${t} CXX_VISIBILITY_PRESET)
    if(_excluded OR _own OR _reused OR _options OR _visibility)
      continue()
    endif()
    get_target_property(_srcs ${t} SOURCES)
    list(FILTER _srcs INCLUDE REGEX "\\.c$")
    if(_srcs)
      continue()
    endif()
    # The header is Qt's and -fPIC: a target without Qt lacks its include folders and defines
    # (GCC refuses the header then), and an executable is compiled -fPIE unless Qt's -fPIC
    # reaches it.
    rz_links_qt(${t} _qt)
    if(NOT _qt)
      continue()
    endif()
    target_precompile_headers(${t} REUSE_FROM rz_pch)
  endforeach()
endfunction()

# Whether a target links a Qt library, itself or through the project's libraries it links.
function(rz_links_qt target out)
  set(_found FALSE)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  foreach(l ${_libs})
    if(l MATCHES "^Qt6::")
      set(_found TRUE)
    elseif(TARGET ${l})
      get_target_property(_imported ${l} IMPORTED)
      if(NOT _imported)
        rz_links_qt(${l} _found)
      endif()
    endif()
    if(_found)
      break()
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Unity builds: the .cpp files of a library or a test folder are compiled a batch at a time, so
# the Qt and GoogleTest headers and their template instances are compiled once per batch
# instead of once per file. The names a .cpp file keeps to itself (anonymous namespace, static)
# must therefore be unique within its folder, and a macro or using-directive of a .cpp file
# reaches the files after it in its batch. RZ_UNITY_BUILD=OFF compiles file by file, as a check that each file includes what it uses.
option(RZ_UNITY_BUILD "Compile the sources of the libraries and tests in batches" ON)
set(RZ_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity batch (0: the whole folder)")
# Test files are small and share one header set: a test folder compiles as one batch, which loads
# the precompiled headers and instantiates GoogleTest's templates once (a fifth less compile work
# for the tests than batches of 16).
set(RZ_TEST_UNITY_BATCH_SIZE 0 CACHE STRING "Test source files per unity batch (0: the whole folder)")

function(rz_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  rz_use_pch(${name} CORE)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${RZ_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${RZ_UNITY_BATCH_SIZE})
endfunction()

# Test executable of one folder under tests/: every .cpp of the folder, one CTest entry per suite.
# OWN_PROCESS names the suites whose tests each need a process of their own. XCB: every entry
# also runs on a virtual X display of its own (Xvfb, the xcb platform), where X11's own key
# bindings and focus meet the program as on a desktop; the offscreen platform hides them.
function(rz_test name)
  cmake_parse_arguments(ARG "XCB" "" "DEPS;OWN_PROCESS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${_srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE rz_testsupport ${ARG_DEPS})
  rz_use_pch(${name} TEST)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${RZ_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${RZ_TEST_UNITY_BATCH_SIZE})
  # A test fixture in an anonymous namespace is fine in its own file; GCC warns about it once the
  # file is included into a unity batch.
  if(RZ_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # One CTest entry per test suite, listed when CTest runs (cmake/SuiteTests.cmake).
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${_include}
    "set(RZ_SUITE_EXE [==[${CMAKE_BINARY_DIR}/tests/${name}]==])\n"
    "set(RZ_SUITE_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])\n"
    "set(RZ_SUITE_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(RZ_SUITE_ENV [==[QT_QPA_PLATFORM=offscreen;RZ_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/fixtures;RZ_SHIPPED_PROGRAM_DIR=${PROGRAM_DIR}]==])\n"
    "set(RZ_SUITE_OWN_PROCESS [==[${ARG_OWN_PROCESS}]==])\n"
    "set(RZ_SUITE_XCB ${ARG_XCB})\n"
    "set(RZ_SUITE_SETTINGS [==[${_include}]==])\n"
    "set(RZ_SUITE_XVFB_RUNNER [==[${CMAKE_SOURCE_DIR}/tests/support/run-on-xvfb.sh]==])\n"
    "include([==[${RZ_CMAKE_DIR}/SuiteTests.cmake]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# An entry added by add_test (not a suite of rz_test) takes its measured cost from
# SuiteCosts.cmake as the suites' entries do: the test command starts the costly entries first, so
# that a run does not end waiting on one of them alone. Its limit stays the run's. Call after its
# add_test.
function(rz_entry_cost name)
  include(${RZ_CMAKE_DIR}/SuiteCosts.cmake)
  list(FIND RZ_SUITE_COSTS "${name}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${name} has no measured cost in cmake/SuiteCosts.cmake")
  endif()
  math(EXPR _at "${_at} + 1")
  list(GET RZ_SUITE_COSTS ${_at} _cost)
  set_tests_properties(${name} PROPERTIES COST ${_cost})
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
