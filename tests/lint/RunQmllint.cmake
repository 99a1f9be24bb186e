# Runs the modules' qmllint targets, then qmllint over each module's files with the compiler's
# warnings on, then over the probes; fails when any exits with an error or prints a warning,
# and prints what they said.
set(failed FALSE)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target all_qmllint ${BUILD_ARGS}
    RESULT_VARIABLE modules_result OUTPUT_VARIABLE modules_out ERROR_VARIABLE modules_out)
if(NOT modules_result EQUAL 0 OR modules_out MATCHES "Warning: ")
    set(failed TRUE)
endif()

set(import_args "")
foreach(path ${IMPORT_PATHS})
    list(APPEND import_args -I ${path})
endforeach()

# A binding qmlcachegen cannot compile runs interpreted: slower, and unchecked until it runs.
set(compiler_out "")
foreach(module ${MODULES})
    set(resource_args "")
    foreach(qrc ${QRC_${module}})
        list(APPEND resource_args --resource ${qrc})
    endforeach()
    execute_process(COMMAND ${QMLLINT} --bare --compiler warning ${import_args} ${resource_args}
        ${FILES_${module}}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR out MATCHES "Warning: ")
        set(failed TRUE)
        string(APPEND compiler_out "${out}")
    endif()
endforeach()

execute_process(COMMAND ${QMLLINT} --bare --compiler warning ${import_args} ${PROBES}
    RESULT_VARIABLE probes_result OUTPUT_VARIABLE probes_out ERROR_VARIABLE probes_out)
if(NOT probes_result EQUAL 0 OR probes_out MATCHES "Warning: ")
    set(failed TRUE)
endif()

# Only the linter's own findings, not the build's progress lines.
string(REGEX REPLACE "(^|\n)(\\[[0-9]+/[0-9]+\\]|cd )[^\n]*" "" modules_out "${modules_out}")
message("${modules_out}")
message("${compiler_out}")
message("${probes_out}")
if(failed)
    message(FATAL_ERROR "qmllint reported warnings")
endif()
