# Builds a program of every installed header with -Wall -Wextra -Werror
# against the installed tree, with the toolkit's compiler and with each of
# g++ and clang++ found on the machine, and runs it.
include(${CMAKE_CURRENT_LIST_DIR}/installTree.cmake)

set(prefix ${WORK_DIR}/prefix)
zeb_install_tree(${prefix})
zeb_private_home(${WORK_DIR}/home)

set(compilers ${CXX_COMPILER})
find_program(gxx g++)
find_program(clangxx clang++)
foreach(compiler IN ITEMS ${gxx} ${clangxx})
    list(APPEND compilers ${compiler})
endforeach()
set(seen "")
foreach(compiler IN LISTS compilers)
    get_filename_component(real ${compiler} REALPATH)
    if(real IN_LIST seen)
        continue()
    endif()
    list(APPEND seen ${real})
    get_filename_component(name ${real} NAME)
    set(binary ${WORK_DIR}/${name})
    zeb_build_against(${CMAKE_CURRENT_LIST_DIR}/warnings ${binary} ${prefix} -DCMAKE_CXX_COMPILER=${compiler})
    execute_process(COMMAND ${binary}/warningFree RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                    TIMEOUT 120)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "warningFree built with ${compiler} failed (${rc})\n${out}\n${err}")
    endif()
    message(STATUS "every installed header built warning-free with ${compiler}")
endforeach()
