# Shared steps of the installed-tree tests, included by their -P scripts:
# install the build into a fresh prefix, configure and build a project
# against it with find_package(zeb), and run what it built. The projects are
# built as a user's application would be: the plain compiler, no sanitizers.

cmake_minimum_required(VERSION 3.16)

# run(<command...>): runs the command and fails the test with its output
# when it fails.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
    endif()
endfunction()

# zeb_install_tree(<prefix>): a fresh installation of BUILD_DIR.
function(zeb_install_tree prefix)
    file(REMOVE_RECURSE ${prefix})
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endfunction()

# zeb_build_against(<source> <binary> <prefix> [cmake arguments...]): configures
# and builds the project in <source> against the installation in <prefix>.
function(zeb_build_against source binary prefix)
    file(REMOVE_RECURSE ${binary})
    run(${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${ARGN})
    run(${CMAKE_COMMAND} --build ${binary})
endfunction()

# zeb_private_home(<folder>): the programs run from here on keep their
# settings, data and log files in <folder>, never in the user's home, and
# draw on the offscreen platform.
function(zeb_private_home home)
    file(REMOVE_RECURSE ${home})
    file(MAKE_DIRECTORY ${home})
    set(ENV{HOME} ${home})
    set(ENV{XDG_CONFIG_HOME} ${home}/config)
    set(ENV{XDG_DATA_HOME} ${home}/data)
    set(ENV{XDG_CACHE_HOME} ${home}/cache)
    set(ENV{QT_QPA_PLATFORM} offscreen)
endfunction()
