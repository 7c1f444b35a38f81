# Writes English.lng from the message defaults: cmake -DCFG2093=... -DOUTPUT=... -P this file
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
# EMULATOR: what runs a cross-built cfg2093 (Wine for the Windows build), else empty.
execute_process(COMMAND ${EMULATOR} ${CFG2093} lang export OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cfg2093 lang export failed: ${result}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
