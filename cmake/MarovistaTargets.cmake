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
