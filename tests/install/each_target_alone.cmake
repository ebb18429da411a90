# Builds, against the installed tree, one program per imported target that
# includes all of the target's headers and links that target only, and runs
# each of them.
include(${CMAKE_CURRENT_LIST_DIR}/installTree.cmake)

set(prefix ${WORK_DIR}/prefix)
zeb_install_tree(${prefix})
zeb_build_against(${CMAKE_CURRENT_LIST_DIR}/targets ${WORK_DIR}/targets ${prefix}
    -DZEB_HEADER_LISTS=${BUILD_DIR}/zebInstalledHeaders.cmake)
zeb_private_home(${WORK_DIR}/home)
file(READ ${WORK_DIR}/targets/programs.txt programs)
foreach(program IN LISTS programs)
    execute_process(COMMAND ${WORK_DIR}/targets/${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err TIMEOUT 120)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${program} failed (${rc})\n${out}\n${err}")
    endif()
endforeach()
message(STATUS "each target alone: ${programs}")
