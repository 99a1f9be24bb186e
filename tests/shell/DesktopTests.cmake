# tw_desktop_tests(LIBS...): every tst_*.cpp of the calling folder as a test run on an X
# server of its own (OwnDisplay.sh), for tests that need the keyboard focus.
function(tw_desktop_tests)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        add_executable(${name} ${src})
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
            ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PRIVATE ${ARGN} tarnwick_testsupport Qt6::Test)
        target_compile_definitions(${name} PRIVATE TW_BINARY_DIR="${CMAKE_BINARY_DIR}"
            TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
        add_test(NAME ${name}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/OwnDisplay.sh $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES TIMEOUT 600
            ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8")
    endforeach()
endfunction()
