# Installs the build and builds a small application against it, as a user
# of the toolkit would.
include(${CMAKE_CURRENT_LIST_DIR}/installTree.cmake)

set(prefix ${WORK_DIR}/prefix)
zeb_install_tree(${prefix})
foreach(header zebLog.h zebLogExport.h zebArray.h zebArray.tpp zebMetaType.h zebDistributed.h
               zebVrDeviceConnection.h zebVrGestureRecognizerPrivate.h zebVrHeadRecognizerPrivate.h
               zebVrFlystickRecognizerPrivate.h)
    if(NOT EXISTS ${prefix}/include/zeb/${header})
        message(FATAL_ERROR "missing installed header ${header}")
    endif()
endforeach()
# The classes only the libraries' own sources share stay out of the tree.
file(GLOB private_headers RELATIVE ${prefix}/include/zeb ${prefix}/include/zeb/*_p.h)
if(private_headers)
    message(FATAL_ERROR "private headers installed: ${private_headers}")
endif()
zeb_build_against(${CONSUMER_DIR} ${WORK_DIR}/consumer ${prefix})
zeb_private_home(${WORK_DIR}/home)
execute_process(COMMAND ${WORK_DIR}/consumer/consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 300)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "consumer failed (${rc})\n${out}\n${err}")
endif()
message(STATUS "consumer built and ran against ${prefix}\n${out}")
