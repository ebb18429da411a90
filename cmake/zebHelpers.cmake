# Small helpers shared by every folder of the toolkit.
include(GenerateExportHeader)
include(CMakePackageConfigHelpers)

# zeb_add_library(<Name> [GLOB] [SOURCES ...] [HEADERS ...] [PUBLIC ...] [PRIVATE ...])
# Builds the shared library libzeb<Name> as target zeb<Name> (alias zeb::<Name>),
# generates zeb<Name>Export.h with ZEB<NAME>_EXPORT and installs the headers
# under include/zeb. With GLOB every .cpp of the folder is a source and every
# .h/.tpp a public header, except the _p.h ones, which are only compiled (moc).
function(zeb_add_library name)
    cmake_parse_arguments(ARG "GLOB" "" "SOURCES;HEADERS;PUBLIC;PRIVATE" ${ARGN})
    set(include_dirs ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_GLOB)
        # A library keeps one subfolder per area; every folder that holds
        # headers is on the include path, so sources include by name as the
        # installed consumers do.
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.tpp)
        file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
        list(APPEND sources ${resources})
        foreach(header IN LISTS headers)
            get_filename_component(dir ${header} DIRECTORY)
            list(APPEND include_dirs ${dir})
        endforeach()
        list(REMOVE_DUPLICATES include_dirs)
        set(private_headers ${headers})
        list(FILTER private_headers INCLUDE REGEX "_p\\.h$")
        list(FILTER headers EXCLUDE REGEX "_p\\.h$")
        if(NOT sources)
            set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
        endif()
        list(APPEND ARG_SOURCES ${sources} ${private_headers})
        list(APPEND ARG_HEADERS ${headers})
    endif()
    set(target zeb${name})
    string(TOUPPER ${target} upper)
    add_library(${target} SHARED ${ARG_SOURCES} ${ARG_HEADERS})
    if(ARG_GLOB)
        # Moc's step only reruns for the headers it saw last time: when a
        # globbed folder gains or loses a header, its stamp goes, so the next
        # build looks at every header again (a build tree that has seen a
        # merge would otherwise link without the new classes' moc code).
        set(header_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.txt)
        string(REPLACE ";" "\n" header_text "${ARG_HEADERS};${private_headers}")
        set(old_text "")
        if(EXISTS ${header_list})
            file(READ ${header_list} old_text)
        endif()
        if(NOT old_text STREQUAL "${header_text}")
            file(WRITE ${header_list} "${header_text}")
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        endif()
    endif()
    add_library(zeb::${name} ALIAS ${target})
    # The libraries find each other beside themselves first, so a tree
    # installed with --prefix elsewhere, or moved, still loads an
    # application that links only the library it uses.
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${name}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        INSTALL_RPATH "$ORIGIN;${CMAKE_INSTALL_RPATH}")
    generate_export_header(${target}
        BASE_NAME ${upper}
        EXPORT_MACRO_NAME ${upper}_EXPORT
        EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${target}Export.h)
    foreach(dir IN LISTS include_dirs)
        target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}>)
    endforeach()
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zeb>)
    target_compile_definitions(${target} PRIVATE ZEB_INSTALL_PREFIX="${ZEB_INSTALL_PREFIX}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    install(TARGETS ${target} EXPORT zebTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${ARG_HEADERS} ${CMAKE_CURRENT_BINARY_DIR}/${target}Export.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zeb)
    set_property(GLOBAL APPEND PROPERTY ZEB_LIBRARIES ${name})
    # Which installed header belongs to which library, for the test that
    # checks each imported target against its own headers.
    set(installed ${target}Export.h)
    foreach(header IN LISTS ARG_HEADERS)
        get_filename_component(header_name ${header} NAME)
        list(APPEND installed ${header_name})
    endforeach()
    set_property(GLOBAL PROPERTY ZEB_HEADERS_${name} ${installed})
endfunction()

# zeb_add_test(<name> SOURCES ... [LIBS ...] [ENVIRONMENT ...] [LABELS ...]
#              [FIXTURES ...] [TIMEOUT s] [GUI] [XVFB])
# One QtTest executable, run by CTest. GUI tests run on the offscreen platform;
# XVFB runs the test under xvfb-run on the xcb platform (QtQuick scenes).
function(zeb_add_test name)
    cmake_parse_arguments(ARG "GUI;XVFB" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS;FIXTURES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
    # Helpers shared by several test areas (rank runners, service scripts).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set(platform offscreen)
    if(ARG_XVFB)
        # QtQuick scenes need a GL context: a private X server with Mesa's
        # software renderer gives one.
        find_program(ZEB_XVFB_RUN xvfb-run REQUIRED)
        add_test(NAME ${name} COMMAND ${ZEB_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
        set(platform xcb)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    # Settings and data of a test and its child processes stay in the build
    # tree, never in the user's home.
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    set(env QT_QPA_PLATFORM=${platform} XDG_CONFIG_HOME=${home}/config XDG_DATA_HOME=${home}/data
        XDG_CACHE_HOME=${home}/cache ${ARG_ENVIRONMENT})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
endfunction()

# zeb_add_benchmark(<name> SOURCES ... [LIBS ...]): a Google Benchmark program.
function(zeb_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
endfunction()

# Writes and installs the CMake package that applications find with find_package(zeb).
function(zeb_install_package)
    get_property(libs GLOBAL PROPERTY ZEB_LIBRARIES)
    set(ZEB_PACKAGE_LIBRARIES ${libs})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zebConfig.cmake.in
        ${PROJECT_BINARY_DIR}/zebConfig.cmake
        INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeb)
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/zebConfigVersion.cmake
        VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/zebConfig.cmake ${PROJECT_BINARY_DIR}/zebConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeb)
    install(EXPORT zebTargets NAMESPACE zeb:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeb)
    # The installed headers of each library, in the build tree only.
    set(lists "")
    foreach(lib IN LISTS libs)
        get_property(headers GLOBAL PROPERTY ZEB_HEADERS_${lib})
        string(APPEND lists "set(zeb_${lib}_HEADERS \"${headers}\")\n")
    endforeach()
    file(WRITE ${PROJECT_BINARY_DIR}/zebInstalledHeaders.cmake "${lists}")
endfunction()
