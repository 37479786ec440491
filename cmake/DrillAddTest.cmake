# Every test is called FOLDER.NAME, after the folder it lives in (rules.rules, window.window,
# e2e.play, ...), so `ctest -R` picks a folder or one test alike.
#
# drill_add_test(NAME SOURCE tst_x.cpp LIBRARIES ... [OPTIONS])
#   a Qt Test program built from SOURCE and run as a test
# drill_add_test(NAME COMMAND program args... [OPTIONS])
#   any other command, such as a script driving the built program
# OPTIONS: OFFSCREEN (Qt's offscreen platform), TIMEOUT s, SKIP_RETURN_CODE n, ENVIRONMENT
# VAR=value..., PROPERTIES name value... (any other test property)
function(drill_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OFFSCREEN" "SOURCE;TIMEOUT;SKIP_RETURN_CODE"
                          "LIBRARIES;COMMAND;ENVIRONMENT;PROPERTIES")
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(test ${folder}.${name})
    if(arg_SOURCE)
        get_filename_component(program ${arg_SOURCE} NAME_WE)
        add_executable(${program} ${arg_SOURCE})
        target_link_libraries(${program} PRIVATE ${arg_LIBRARIES} test_support Qt6::Test)
        add_test(NAME ${test} COMMAND ${program})
    else()
        add_test(NAME ${test} COMMAND ${arg_COMMAND})
    endif()
    set(environment ${arg_ENVIRONMENT})
    if(arg_OFFSCREEN)
        list(APPEND environment QT_QPA_PLATFORM=offscreen)
    endif()
    if(environment)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
    endif()
    foreach(property TIMEOUT SKIP_RETURN_CODE)
        if(arg_${property})
            set_tests_properties(${test} PROPERTIES ${property} ${arg_${property}})
        endif()
    endforeach()
    if(arg_PROPERTIES)
        set_tests_properties(${test} PROPERTIES ${arg_PROPERTIES})
    endif()
endfunction()
