# Runs epoch-runner headless on a script from a clean data folder and checks the
# outcome. -DRUNNER= -DSCRIPT= -DDATA_DIR= and either
#   -DEXPECT_PANELS="StartPanel;GamePlayPanel;..." -DEXPECT_LEVEL=N -DEXPECT_BANKED=X
# for a session that must succeed (the main panels shown, in order, and the record
# left), or -DEXPECT_ERROR=regex for a script that must fail with that one line.
file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(
  COMMAND "${RUNNER}" --headless --data-dir "${DATA_DIR}" --script "${SCRIPT}" --trace panels
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(DEFINED EXPECT_ERROR)
  if(rc EQUAL 0)
    message(FATAL_ERROR "a bad script ran to a clean end:\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "epoch-runner: [^\n]*" lines "${err}")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR NOT err MATCHES "${EXPECT_ERROR}")
    message(FATAL_ERROR "expected one line matching \"${EXPECT_ERROR}\", got:\n${err}")
  endif()
  return()
endif()

if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the session failed (exit ${rc}):\n${out}\n${err}")
endif()
string(REGEX MATCHALL "frame [0-9]+: panel [A-Za-z]+" shown "${out}")
set(panels "")
foreach(line IN LISTS shown)
  string(REGEX REPLACE "^frame [0-9]+: panel " "" name "${line}")
  # The side panels show themselves when the panels are initialised; follow the main ones.
  if(NOT name MATCHES "^(TopPanel|SliderPanel|AdditionalPanel|RecordingPanel|UpgradePanel)$")
    list(APPEND panels "${name}")
  endif()
endforeach()
if(NOT panels STREQUAL EXPECT_PANELS)
  message(FATAL_ERROR "panels shown: ${panels}\nexpected:     ${EXPECT_PANELS}\n${out}")
endif()

file(READ "${DATA_DIR}/PlayerData.json" record)
string(JSON level GET "${record}" level)
string(JSON banked GET "${record}" totalCollectable)
string(JSON session GET "${record}" sessionCollectable)
if(NOT level EQUAL EXPECT_LEVEL)
  message(FATAL_ERROR "level ${level} in the record, expected ${EXPECT_LEVEL}")
endif()
if(NOT banked MATCHES "^${EXPECT_BANKED}(\\.0+)?$" OR NOT session MATCHES "^0(\\.0+)?$")
  message(FATAL_ERROR "banked ${banked} and level money ${session} in the record, expected ${EXPECT_BANKED} and 0")
endif()
message(STATUS "screen flow: ${panels}; record: level ${level}, banked ${banked}")
