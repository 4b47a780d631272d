# Runs the picture generator on a manifest it must refuse and checks all three signs of a
# refusal: a failing exit status, the reason on standard error, and no picture written.
# Run with -DARTGEN=... -DFONTS=... -DMANIFEST=... -DPICTURE=<file name> -DREASON=<text> -DOUT=<dir> -P.
file(REMOVE_RECURSE "${OUT}")
# A picture an earlier run left behind must go too.
file(MAKE_DIRECTORY "${OUT}")
file(WRITE "${OUT}/${PICTURE}" "left by an earlier run")

execute_process(COMMAND "${ARTGEN}" --out "${OUT}" --fonts "${FONTS}" "${MANIFEST}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 0)
    message(FATAL_ERROR "the generator accepted ${MANIFEST} (exit status 0):\n${output}${errors}")
endif()
string(FIND "${errors}" "${REASON}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the generator failed without saying \"${REASON}\" (exit status ${result}):\n${errors}")
endif()
if(EXISTS "${OUT}/${PICTURE}")
    message(FATAL_ERROR "the generator refused ${PICTURE} but left it in ${OUT}")
endif()
message(STATUS "refused ${PICTURE}: ${REASON}")
