cmake_minimum_required(VERSION 3.25)
# The bot plays three levels in a row from a clean data folder, twice with one seed:
# every level starts and completes, the record ends at level 4 with banked money and
# a high score, a portal is passed (an age change), and both runs store the same
# record to the byte. -DRUNNER= -DDATA_DIR=
foreach(run a b)
  file(REMOVE_RECURSE "${DATA_DIR}/${run}")
  execute_process(
    COMMAND "${RUNNER}" --headless --autoplay --levels 3 --data-dir "${DATA_DIR}/${run}" --seed 7
            --trace progress
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${run} failed (exit ${rc}):\n${out}\n${err}")
  endif()
  foreach(n 1 2 3)
    foreach(line "Quorvel Level Started Event: Level${n}" "Quorvel Level Completed: Level${n}")
      string(FIND "${out}" "${line}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "run ${run}: no \"${line}\" in the log:\n${out}")
      endif()
    endforeach()
  endforeach()
  if(NOT out MATCHES "progress [0-9.]+: age changed to [1-9]")
    message(FATAL_ERROR "run ${run}: no portal was passed (no age change):\n${out}")
  endif()
endforeach()

file(READ "${DATA_DIR}/a/PlayerData.json" record)
string(JSON level GET "${record}" level)
string(JSON banked GET "${record}" totalCollectable)
string(JSON highScore GET "${record}" highScoreZPosition)
if(NOT level EQUAL 4)
  message(FATAL_ERROR "the record ends at level ${level}, not 4")
endif()
if(NOT banked GREATER 0)
  message(FATAL_ERROR "no banked money (${banked})")
endif()
if(NOT highScore GREATER 0)
  message(FATAL_ERROR "no high score (${highScore})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${DATA_DIR}/a/PlayerData.json"
                        "${DATA_DIR}/b/PlayerData.json" RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "two runs with one seed stored different records")
endif()
message(STATUS "three levels played: level ${level}, banked ${banked}, high score ${highScore}")
