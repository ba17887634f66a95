cmake_minimum_required(VERSION 3.25)
# Plays the test level with a row of every target, headless, from a clean data
# folder: a script hits each target the way projectiles and the player would, and
# --trace targets prints every hit, break, death and payment. The record's money
# must be the sum of the traced payments. -DRUNNER= -DCONTENT= -DSCRIPT= -DDATA_DIR=
# -DEXPECT_BANKED= -DEXPECT_LEVEL_MONEY=
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")
# A copy of the content that plays the test level first.
file(COPY "${CONTENT}/" DESTINATION "${DATA_DIR}/content")
file(READ "${DATA_DIR}/content/config/game.json" config)
string(JSON config SET "${config}" levels "[\"targets\"]")
string(JSON config SET "${config}" tutorialLevel "\"targets\"")
file(WRITE "${DATA_DIR}/content/config/game.json" "${config}")

execute_process(
  COMMAND "${RUNNER}" --headless --content "${DATA_DIR}/content" --data-dir "${DATA_DIR}/save"
          --script "${SCRIPT}" --trace targets
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the session failed (exit ${rc}):\n${out}\n${err}")
endif()

string(REGEX MATCHALL "targets: [^\n]*" lines "${out}")
set(banked 0)
set(level 0)
set(counts "")
foreach(kind hit break death pay)
  set(n_${kind} 0)
endforeach()
foreach(line IN LISTS lines)
  string(REGEX MATCH "^targets: ([a-z]+)" _ "${line}")
  math(EXPR n_${CMAKE_MATCH_1} "${n_${CMAKE_MATCH_1}} + 1")
  if(line MATCHES "^targets: pay \"[^\"]*\" ([0-9.]+) (banked|level)$")
    if(CMAKE_MATCH_2 STREQUAL "banked")
      math(EXPR banked "${banked} + ${CMAKE_MATCH_1}")
    else()
      math(EXPR level "${level} + ${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(NOT n_break EQUAL 3 OR NOT n_death EQUAL 6 OR NOT n_pay EQUAL 9)
  message(FATAL_ERROR "expected 3 breaks, 6 deaths and 9 payments; traced ${n_break}, ${n_death}, ${n_pay}:\n${out}")
endif()
if(NOT banked EQUAL EXPECT_BANKED OR NOT level EQUAL EXPECT_LEVEL_MONEY)
  message(FATAL_ERROR "traced payments: ${banked} banked, ${level} level money; expected ${EXPECT_BANKED} and ${EXPECT_LEVEL_MONEY}")
endif()

file(READ "${DATA_DIR}/save/PlayerData.json" record)
string(JSON stored_banked GET "${record}" totalCollectable)
string(JSON stored_level GET "${record}" sessionCollectable)
if(NOT stored_banked MATCHES "^${banked}(\\.0+)?$" OR NOT stored_level MATCHES "^${level}(\\.0+)?$")
  message(FATAL_ERROR "the record holds ${stored_banked} banked and ${stored_level} level money; the payments were ${banked} and ${level}")
endif()
message(STATUS "targets: ${n_hit} hits, ${n_break} breaks, ${n_death} deaths, ${n_pay} payments; record ${stored_banked} banked, ${stored_level} level money")
