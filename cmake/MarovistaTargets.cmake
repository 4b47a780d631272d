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
# own cannot use the target's header and parse theirs as usual. They pay when files are compiled
# one by one (-DMAROVISTA_UNITY_BUILD=OFF); in the unity build each group parses the headers once
# anyway, and loading the large precompiled headers cost more than it saved (a clean full build
# took 986 processor seconds with them against 921 without). AUTO: only without the unity build.
set(MAROVISTA_PCH AUTO CACHE STRING "Precompile the framework and library headers: ON, OFF or AUTO")
set(MAROVISTA_PCH_STD <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional>
                      <map> <memory> <mutex> <string> <vector>)
set(MAROVISTA_PCH_CORE ${MAROVISTA_PCH_STD} <juce_core/juce_core.h> <juce_events/juce_events.h>)
set(MAROVISTA_PCH_UI ${MAROVISTA_PCH_STD} <juce_gui_basics/juce_gui_basics.h>)
set(MAROVISTA_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

function(marovista_precompile target)
    if(NOT MAROVISTA_PCH OR (MAROVISTA_PCH STREQUAL "AUTO" AND MAROVISTA_UNITY_BUILD))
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

# Unity builds: a library or program compiles its files in groups, one compiler run per group,
# so the project headers they share and the framework, GoogleTest and standard library code they
# instantiate are parsed and compiled once a group instead of once a file (about half of the
# compile time of the test command). The files of a group share one translation unit, so two
# files that define the same name outside a class (in an anonymous namespace, as a file-level
# static, a free function, a type, a `using` alias or a macro, on a line starting at the left
# margin) are never put in one group.
# A file goes to the group a hash of its file name picks, or to the next group free of its
# names; a file whose names every group already holds goes to an extra group. So adding a file
# moves no other file unless they share a name. Clashes the scan cannot see (a name declared over
# several lines, a local name hiding one declared in a header another file of the group
# includes) stop the build with an error naming both files; rename the helper, or qualify the
# name (the group is listed in <build>/<dir>/CMakeFiles/<target>.dir/Unity/unity_<N>_cxx.cxx).
# A file with compile options of its own, or marked SKIP_UNITY_BUILD_INCLUSION (as for two
# test files below), is compiled alone. -DMAROVISTA_UNITY_BUILD=OFF compiles file by file.
#   marovista_unity(target groups)
option(MAROVISTA_UNITY_BUILD "Compile the libraries and programs in groups of files" ON)

# The names a file defines at file scope (see above), as a list in out_var. A name a `using`
# line declares carries that line's hash (name@hash): the same line in two files declares the
# same thing twice, which is allowed. The names of the project headers a file includes are its
# own too when it opens their namespace with a file-level `using namespace`, since that reaches
# the files after it (name@using:header).
function(marovista_file_scope_names out_var file)
    file(STRINGS "${file}" lines REGEX "^[A-Za-z#]")
    set(names)
    set(includes)
    set(directives)
    foreach(line IN LISTS lines)
        set(name)
        set(same)
        if(line MATCHES "^#include[ \t]+\"([^\"]+)\"")
            list(APPEND includes "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^#define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
            set(name "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^using[ \t]+namespace[ \t]+([A-Za-z0-9_:]+)")
            list(APPEND directives "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^using[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=")
            set(name "${CMAKE_MATCH_1}")
            set(same ON)
        elseif(line MATCHES "^using[ \t]+[A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*)[ \t]*;")
            set(name "${CMAKE_MATCH_1}")
            set(same ON)
        elseif(line MATCHES "^(template[ \t]*<.*>[ \t]*)?(class|struct|union|enum)[ \t]+(class[ \t]+|struct[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)")
            set(name "${CMAKE_MATCH_4}")
        elseif(line MATCHES "^(#|namespace[ \t{]|namespace$|template|typedef|extern \"|[A-Z][A-Z0-9_]*[ \t]*\\()")
            # preprocessor lines, namespaces, macro calls (TEST_F, JUCE_...), template heads
        elseif(line MATCHES "^[A-Za-z_][^=(;{]*[^A-Za-z0-9_:~]([A-Za-z_][A-Za-z0-9_]*)[ \t]*[=({[;]")
            set(name "${CMAKE_MATCH_1}")
        endif()
        if(name AND same)
            string(REGEX REPLACE "[ \t]+" " " line "${line}")
            string(MD5 hash "${line}")
            list(APPEND names "${name}@${hash}")
        elseif(name)
            list(APPEND names "${name}")
        endif()
    endforeach()
    if(directives)
        list(JOIN directives "|" opened)
        get_filename_component(dir "${file}" DIRECTORY)
        foreach(include IN LISTS includes)
            foreach(candidate "${dir}/${include}" "${PROJECT_SOURCE_DIR}/tests/${include}" "${PROJECT_SOURCE_DIR}/src/${include}")
                if(EXISTS "${candidate}")
                    # Only a header that declares one of the opened namespaces.
                    file(STRINGS "${candidate}" declares REGEX "^namespace[ \t]+(${opened})([ \t{]|$)")
                    if(NOT declares)
                        break()
                    endif()
                    marovista_file_scope_names(header_names "${candidate}")
                    foreach(name IN LISTS header_names)
                        string(REGEX REPLACE "@.*" "" name "${name}")
                        list(APPEND names "${name}@using:${include}")
                    endforeach()
                    break()
                endif()
            endforeach()
        endforeach()
    endif()
    list(REMOVE_DUPLICATES names)
    set(${out_var} ${names} PARENT_SCOPE)
endfunction()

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
    set(count ${groups})
    get_target_property(sources ${target} SOURCES)
    list(SORT sources)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        set(own_options)
        foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value ${source} ${property})
            if(value)
                set(own_options ON)
            endif()
        endforeach()
        if(own_options)
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE)
        marovista_file_scope_names(names "${path}")
        set(bare)
        foreach(n IN LISTS names)
            string(REGEX REPLACE "@.*" "" b "${n}")
            list(APPEND bare "${b}")
        endforeach()
        # The group the file name's hash picks, the ones after it, then the extra groups of files
        # that fitted in none, then a new extra group.
        get_filename_component(name "${source}" NAME)
        string(MD5 hash "${name}")
        string(SUBSTRING "${hash}" 0 6 hash)
        math(EXPR first "0x${hash} % ${groups}")
        set(candidates)
        foreach(step RANGE 1 ${groups})
            math(EXPR group "(${first} + ${step} - 1) % ${groups}")
            list(APPEND candidates ${group})
        endforeach()
        foreach(group RANGE ${groups} ${count})
            list(APPEND candidates ${group})
        endforeach()
        # (a foreach variable does not outlive its loop: the choice is kept in `group`)
        set(group)
        foreach(candidate IN LISTS candidates)
            set(clash)
            foreach(n b IN ZIP_LISTS names bare)
                if(b IN_LIST taken_${candidate} AND NOT (n MATCHES "@" AND n IN_LIST using_${candidate}))
                    set(clash ON)
                    break()
                endif()
            endforeach()
            if(NOT clash)
                set(group ${candidate})
                break()
            endif()
        endforeach()
        list(APPEND taken_${group} ${bare})
        list(APPEND using_${group} ${names})
        if(group EQUAL count)
            math(EXPR count "${count} + 1")
        endif()
        set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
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
