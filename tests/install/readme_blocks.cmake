# Builds and runs the README's code against the installed tree, so the
# README cannot drift from the toolkit:
#   ```cmake          the one CMake block: a complete CMakeLists.txt of the
#                     program myapp from main.cpp;
#   ```cpp            a complete program, built as main.cpp with the CMake
#                     block and run;
#   ```cpp fragment   statements, compiled and linked as the body of a
#                     function of a program that includes every installed
#                     header and links every target (not run).
# Other blocks (shell, ini) are not code of the toolkit and are left alone.
include(${CMAKE_CURRENT_LIST_DIR}/installTree.cmake)

set(prefix ${WORK_DIR}/prefix)
zeb_install_tree(${prefix})

# The README, cut into its fenced blocks. Read as one string and cut by
# position: the code holds semicolons, which a CMake list would split.
file(READ ${README} rest)
set(cmake_blocks 0)
set(programs 0)
set(fragments 0)
while(TRUE)
    string(FIND "${rest}" "```" start)
    if(start EQUAL -1)
        break()
    endif()
    math(EXPR start "${start} + 3")
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(FIND "${rest}" "\n" eol)
    string(SUBSTRING "${rest}" 0 ${eol} info)
    string(STRIP "${info}" info)
    math(EXPR eol "${eol} + 1")
    string(SUBSTRING "${rest}" ${eol} -1 rest)
    string(FIND "${rest}" "```" end)
    if(end EQUAL -1)
        message(FATAL_ERROR "README: a block opened with ```${info} is never closed")
    endif()
    string(SUBSTRING "${rest}" 0 ${end} body)
    math(EXPR end "${end} + 3")
    string(SUBSTRING "${rest}" ${end} -1 rest)

    if(info STREQUAL "cmake")
        math(EXPR cmake_blocks "${cmake_blocks} + 1")
        set(cmake_block "${body}")
    elseif(info STREQUAL "cpp")
        if(NOT body MATCHES "int main\\(")
            message(FATAL_ERROR "README: this C++ block is no complete program; "
                                "make it one, or mark it ```cpp fragment:\n${body}")
        endif()
        set(program_${programs} "${body}")
        math(EXPR programs "${programs} + 1")
    elseif(info STREQUAL "cpp fragment")
        set(fragment_${fragments} "${body}")
        math(EXPR fragments "${fragments} + 1")
    elseif(info MATCHES "^(c\\+\\+|cxx|cc|c|h|hpp|cpp .*)$")
        message(FATAL_ERROR "README: a block marked ```${info} is neither ```cpp nor ```cpp fragment")
    endif()
endwhile()
if(NOT cmake_blocks EQUAL 1)
    message(FATAL_ERROR "README: ${cmake_blocks} CMake blocks; the one CMake block builds every program")
endif()
if(programs EQUAL 0)
    message(FATAL_ERROR "README: no C++ program found")
endif()

# The CMake block says what each target holds and, in brackets, which other
# targets it brings: every target is there, and the brackets are what the
# installed targets link.
string(REPLACE "\n#   zeb::" "\n@@zeb::" entries "${cmake_block}")
string(REGEX MATCHALL "@@zeb::[A-Za-z]+[^@]*" entries "${entries}")
set(claims "")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^@@zeb::([A-Za-z]+)" name "${entry}")
    set(name ${CMAKE_MATCH_1})
    set(brings "")
    if(entry MATCHES "\\[([^]]*)\\]")
        string(REPLACE ", " ";" brings "${CMAKE_MATCH_1}")
    endif()
    string(APPEND claims "list(APPEND claimed ${name})\nset(claim_${name} \"${brings}\")\n")
endforeach()
set(source ${WORK_DIR}/claims)
file(REMOVE_RECURSE ${source})
file(WRITE ${source}/claims.cmake "${claims}")
file(WRITE ${source}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.16)
project(readmeClaims LANGUAGES CXX)
find_package(zeb REQUIRED)
include(${CMAKE_CURRENT_SOURCE_DIR}/claims.cmake)
include(${ZEB_BROUGHT})
foreach(lib IN LISTS zeb_LIBRARIES)
    if(NOT lib IN_LIST claimed)
        message(SEND_ERROR "the README's CMake block does not say what zeb::${lib} holds")
        continue()
    endif()
    zeb_brought_by(${lib} brought)
    list(REMOVE_ITEM brought ${lib})
    list(SORT brought)
    set(claim ${claim_${lib}})
    list(SORT claim)
    if(NOT "${claim}" STREQUAL "${brought}")
        message(SEND_ERROR "the README says zeb::${lib} brings [${claim_${lib}}], it brings [${brought}]")
    endif()
endforeach()
]=])
file(REMOVE_RECURSE ${source}/build)
run(${CMAKE_COMMAND} -S ${source} -B ${source}/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DZEB_BROUGHT=${CMAKE_CURRENT_LIST_DIR}/zebBrought.cmake)

# Nothing of the machine's batch scheduler reaches the programs.
set(home ${WORK_DIR}/home)
unset(ENV{ZEB_NUM_PROCS})
unset(ENV{PBS_NODEFILE})
unset(ENV{OAR_NODEFILE})

# run_program(<out> <command...>): runs it, fails on a failure, gives its
# standard output and error.
function(run_program out)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "README program failed (${rc}): ${ARGN}\n${output}\n${errors}")
    endif()
    set(${out} "${output}${errors}" PARENT_SCOPE)
endfunction()

math(EXPR last "${programs} - 1")
foreach(i RANGE ${last})
    set(source ${WORK_DIR}/program${i})
    file(REMOVE_RECURSE ${source})
    zeb_private_home(${home})
    file(WRITE ${source}/CMakeLists.txt "${cmake_block}")
    file(WRITE ${source}/main.cpp "${program_${i}}")
    zeb_build_against(${source} ${source}/build ${prefix})
    set(myapp ${source}/build/myapp)

    # By default the lines go to <application>.log in the data folder, none
    # to the console.
    run_program(output ${myapp})
    if(output MATCHES "(TRACE|DEBUG|INFO |WARN |ERROR|FATAL) - ")
        message(FATAL_ERROR "README program ${i} logged to the console by default:\n${output}")
    endif()
    file(GLOB_RECURSE logs ${home}/data/*/myapp.log)
    if(NOT logs STREQUAL "${home}/data/myapp/myapp.log")
        message(FATAL_ERROR "README program ${i}: no log file at ${home}/data/myapp/myapp.log (found: ${logs})")
    endif()

    # The size limit of the log file is given in megabytes.
    run_program(help ${myapp} --help)
    if(NOT help MATCHES "--logfilemax <size>[^\n]*in MB")
        message(FATAL_ERROR "README program ${i}: --help does not give --logfilemax in MB:\n${help}")
    endif()

    # A distributed program runs on the thread ranks -np asks for.
    if(program_${i} MATCHES "zebDistributed::create")
        run_program(output ${myapp} -np 3 --logfile console)
        string(REGEX MATCHALL "rank [0-2] of 3" ranks "${output}")
        list(REMOVE_DUPLICATES ranks)
        list(LENGTH ranks count)
        if(NOT count EQUAL 3 OR NOT output MATCHES "done")
            message(FATAL_ERROR "README program ${i} did not run on 3 ranks:\n${output}")
        endif()
    endif()
endforeach()

# The fragments, each the body of a function of one program.
if(fragments GREATER 0)
    set(source ${WORK_DIR}/fragments)
    file(REMOVE_RECURSE ${source})
    file(GLOB headers RELATIVE ${prefix}/include/zeb ${prefix}/include/zeb/*.h)
    set(code "")
    foreach(header IN LISTS headers)
        string(APPEND code "#include <${header}>\n")
    endforeach()
    string(APPEND code "\n#include <QtWidgets>\n")
    math(EXPR last "${fragments} - 1")
    foreach(i RANGE ${last})
        string(APPEND code "\nvoid readmeFragment${i}()\n{\n${fragment_${i}}}\n")
    endforeach()
    string(APPEND code "\nint main()\n{\n    return 0;\n}\n")
    file(WRITE ${source}/main.cpp "${code}")
    file(WRITE ${source}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.16)
project(readmeFragments LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(zeb REQUIRED)
add_executable(fragments main.cpp)
foreach(lib IN LISTS zeb_LIBRARIES)
    target_link_libraries(fragments PRIVATE zeb::${lib})
endforeach()
]=])
    zeb_build_against(${source} ${source}/build ${prefix})
endif()
message(STATUS "README: ${programs} programs built and run, ${fragments} fragments built")
