# Warning flags for our own code.
add_library(marovista_warnings INTERFACE)
target_compile_options(marovista_warnings INTERFACE
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# Sources of a layer are collected by directory, so adding a file never touches a CMakeLists.
function(marovista_glob_sources out_var)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
            "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
        list(APPEND result ${found})
    endforeach()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# A long test program runs as several ctest entries side by side (name_1of8, name_2of8, ...),
# each process running every eighth test through GoogleTest's sharding; each keeps its own
# private HOME (tests/support/TestMain.cpp). COST lets ctest start the longest programs first.
#   marovista_add_sharded_test(name label cost COMMAND program args... [ENVIRONMENT VAR=value...])
set(MAROVISTA_TEST_SHARDS 8 CACHE STRING "ctest entries each long test program is split into")
function(marovista_add_sharded_test name label cost)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "COMMAND;ENVIRONMENT")
    set(shards ${MAROVISTA_TEST_SHARDS})
    foreach(index RANGE 1 ${shards})
        math(EXPR shard "${index} - 1")
        if(shards EQUAL 1)
            set(test_name ${name})
        else()
            set(test_name ${name}_${index}of${shards})
        endif()
        add_test(NAME ${test_name} COMMAND ${arg_COMMAND})
        set_tests_properties(${test_name} PROPERTIES LABELS "${label}" TIMEOUT 1800 COST ${cost}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard};${arg_ENVIRONMENT}")
    endforeach()
endfunction()

# Precompiled headers: the framework, test and benchmark library headers that every file of a
# target parses (about three quarters of a UI file's parsing time). Project headers stay out,
# so editing one recompiles only the files that include it. Files with compile options of their
# own cannot use the target's header and parse theirs as usual.
option(MAROVISTA_PCH "Precompile the framework and library headers" ON)
set(MAROVISTA_PCH_STD <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional>
                      <map> <memory> <mutex> <string> <vector>)
set(MAROVISTA_PCH_CORE ${MAROVISTA_PCH_STD} <juce_core/juce_core.h> <juce_events/juce_events.h>)
set(MAROVISTA_PCH_UI ${MAROVISTA_PCH_STD} <juce_gui_basics/juce_gui_basics.h>)
set(MAROVISTA_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

function(marovista_precompile target)
    if(NOT MAROVISTA_PCH)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_source_file_property(options ${source} COMPILE_OPTIONS)
        if(options)
            set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# Unity builds: a test program compiles its files in groups, one compiler run per group, so the
# project headers they share and the GoogleTest and framework code they instantiate are parsed
# and compiled once a group instead of once a file. A file's group follows from its name alone
# (a hash of it), so adding or removing a file never moves another file to a different group.
# The files of a group share one translation unit: two of them may not define the same name in
# their anonymous namespaces or as file-level statics. Such a clash stops the build with a
# redefinition error naming both files; rename the helper in the newer file (the group is
# listed in <build>/tests/CMakeFiles/<target>.dir/Unity/unity_<group>_cxx.cxx). A file that
# clashes with a shared test header is compiled alone (SKIP_UNITY_BUILD_INCLUSION, as below for
# the core and UI tests), and so is a file with compile options of its own. -DMAROVISTA_UNITY_BUILD=OFF compiles file by
# file.
#   marovista_unity(target groups)
option(MAROVISTA_UNITY_BUILD "Compile the test programs in groups of files" ON)

function(marovista_unity target groups)
    if(NOT MAROVISTA_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes the included files for headers and warns of every test fixture in an anonymous
    # namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            get_filename_component(name "${source}" NAME)
            string(MD5 hash "${name}")
            string(SUBSTRING "${hash}" 0 6 hash)
            math(EXPR group "0x${hash} % ${groups}")
            set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
        endif()
    endforeach()
endfunction()

# The test files among ${ARGN} that declare a test suite (or an instantiation prefix) matched by
# the GoogleTest filter (patterns with * and ? joined by ":", no negative part): a build that
# runs only some suites compiles only their files. An unusable filter keeps every file.
function(marovista_select_test_files out_var filter)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    if(filter STREQUAL "" OR filter MATCHES "-")
        return()
    endif()
    string(REPLACE ":" ";" patterns "${filter}")
    set(alternatives)
    foreach(pattern IN LISTS patterns)
        # A test's full name is Suite.Name (Prefix/Suite.Name/0 when instantiated): the part
        # before the first "." must match a suite or prefix name.
        string(REGEX REPLACE "[.].*$" "" head "${pattern}")
        string(REGEX REPLACE "[^A-Za-z0-9_*?]" "" head "${head}")
        string(REPLACE "*" "[A-Za-z0-9_]*" head "${head}")
        string(REPLACE "?" "[A-Za-z0-9_]" head "${head}")
        list(APPEND alternatives "${head}")
    endforeach()
    list(JOIN alternatives "|" wanted)
    set(selected)
    foreach(file IN LISTS ARGN)
        file(READ "${file}" text)
        string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|TEST_SUITE_P)[ \t\r\n]*\\([ \t\r\n]*[A-Za-z0-9_]+"
               declarations "${text}")
        foreach(declaration IN LISTS declarations)
            string(REGEX REPLACE "^.*[( \t\r\n]" "" suite "${declaration}")
            if(suite MATCHES "^(${wanted})$")
                list(APPEND selected "${file}")
                break()
            endif()
        endforeach()
    endforeach()
    set(${out_var} ${selected} PARENT_SCOPE)
endfunction()
