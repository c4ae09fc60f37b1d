# The balance tool on layouts of our own, with skills of our own: a level where nothing kills and
# a skull slalom that only a steady player gets through.
#   cmake -DBALANCE=<exe> -DAGESPRINT=<exe> -DDATA=<data dir> -DFIXTURES=<dir> -DWORK=<scratch dir>
#         -P balance_check.cmake
# The tool reads a copy of the shipped data whose play list is BalanceOpen, BalanceSkulls and the
# shipped Level1, and whose skills are "exact" (all zeros: the plain bot) and "clumsy".
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/" DESTINATION "${WORK}/data")
file(GLOB layouts "${FIXTURES}/balance/*.json")
file(COPY ${layouts} DESTINATION "${WORK}/data/levels/LevelsRedZone")
file(READ "${WORK}/data/settings/game.json" settings)
string(JSON settings SET "${settings}" gameManager levelNamesRedZone "[\"BalanceOpen\", \"BalanceSkulls\", \"Level1\"]")
file(WRITE "${WORK}/data/settings/game.json" "${settings}")
file(WRITE "${WORK}/data/settings/balance.json" [=[{
  "skills": [
    {"name": "exact"},
    {"name": "clumsy", "reactionDelay": 0.3, "steeringNoise": 1.2, "noisePeriod": 0.5, "misjudgeChance": 0.5}
  ],
  "table": {"skills": ["exact", "clumsy"], "seeds": 6}
}]=])

# balance(<status> <flags...>): the tool's output in BALANCE_OUT; another exit status fails the check.
function(balance status)
  execute_process(COMMAND "${BALANCE}" --game "${AGESPRINT}" --jobs 4 ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL status)
    message(FATAL_ERROR "balance ${ARGN} exited with ${rc}, expected ${status}:\n${out}${err}")
  endif()
  set(BALANCE_OUT "${out}${err}" PARENT_SCOPE)
endfunction()

# The CSV's data lines as lists, in ROWS_<level>_<skill>.
function(read_rows csv)
  file(STRINGS "${csv}" lines)
  list(POP_FRONT lines header)
  set(expected "level,layout,skill,runs,wins,win_rate,seconds_median,seconds_p90,coins_median,multiplier_mean,age_median_months,deaths_old_age,deaths_obstacle,deaths_car,deaths_fall,deaths_other,unfinished")
  if(NOT header STREQUAL expected)
    message(FATAL_ERROR "${csv}: header\n  ${header}\nexpected\n  ${expected}")
  endif()
  list(LENGTH lines count)
  set(ROW_COUNT ${count} PARENT_SCOPE)
  foreach(line ${lines})
    string(REPLACE "," ";" f "${line}")
    list(GET f 0 level)
    list(GET f 2 skill)
    set(ROWS_${level}_${skill} "${f}" PARENT_SCOPE)
  endforeach()
endfunction()

function(field out row index)
  list(GET row ${index} v)
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

# The play list's first two levels at the settings' default skills and seeds.
balance(0 --data "${WORK}/data" --levels 1-2 --out "${WORK}/out")
if(NOT BALANCE_OUT MATCHES "24 runs in [0-9.]+ s wall time \\(4 at a time\\)")
  message(FATAL_ERROR "no wall time:\n${BALANCE_OUT}")
endif()
if(NOT BALANCE_OUT MATCHES "\n +2  BalanceSkulls  clumsy +6 ")
  message(FATAL_ERROR "no table row for the slalom and the clumsy player:\n${BALANCE_OUT}")
endif()
read_rows("${WORK}/out/balance.csv")
if(NOT ROW_COUNT EQUAL 4)
  message(FATAL_ERROR "${ROW_COUNT} rows, expected 2 levels x 2 skills")
endif()
foreach(key 1_exact 1_clumsy 2_exact)
  field(layout "${ROWS_${key}}" 1)
  field(runs "${ROWS_${key}}" 3)
  field(rate "${ROWS_${key}}" 5)
  if(NOT runs EQUAL 6 OR NOT rate STREQUAL "1.000")
    message(FATAL_ERROR "${key} (${layout}): ${runs} runs won at ${rate}, expected 6 runs all won")
  endif()
endforeach()
field(rate "${ROWS_2_clumsy}" 5)
field(wins "${ROWS_2_clumsy}" 4)
field(skulls "${ROWS_2_clumsy}" 12)
if(NOT rate LESS 1)
  message(FATAL_ERROR "the clumsy player won every slalom, as the plain bot did")
endif()
math(EXPR lost "6 - ${wins}")
if(NOT skulls EQUAL lost)
  message(FATAL_ERROR "the clumsy player lost ${lost} runs but ${skulls} to skulls")
endif()
field(seconds "${ROWS_2_clumsy}" 6)
field(fullLength "${ROWS_2_exact}" 6)
if(NOT seconds LESS fullLength)
  message(FATAL_ERROR "runs that died on the way took as long (${seconds} s) as runs to the end (${fullLength} s)")
endif()
file(READ "${WORK}/out/balance.png" magic LIMIT 4 HEX)
if(NOT magic STREQUAL "89504e47")
  message(FATAL_ERROR "balance.png is not a PNG image (${magic})")
endif()

# One layout file as the only level, on the shipped data with a shipped skill.
balance(0 --data "${DATA}" --layout "${FIXTURES}/balance/BalanceSkulls.json" --skill skilled --seeds 2 --out "${WORK}/one")
read_rows("${WORK}/one/balance.csv")
if(NOT ROW_COUNT EQUAL 1 OR NOT DEFINED ROWS_1_skilled)
  message(FATAL_ERROR "one layout gave ${ROW_COUNT} rows:\n${BALANCE_OUT}")
endif()
field(layout "${ROWS_1_skilled}" 1)
if(NOT layout STREQUAL "BalanceSkulls")
  message(FATAL_ERROR "the layout file played as '${layout}'")
endif()

# Bad requests name what is wrong and play nothing.
balance(2 --data "${WORK}/data" --skill exact,nosuch --out "${WORK}/bad")
if(NOT BALANCE_OUT MATCHES "--skill nosuch: no such skill in settings/balance.json \\(exact, clumsy\\)")
  message(FATAL_ERROR "unknown skill not named:\n${BALANCE_OUT}")
endif()
balance(2 --data "${WORK}/data" --levels 3-1)
balance(1 --data "${WORK}/data" --layout "${FIXTURES}/bad_layout.json" --out "${WORK}/bad")
if(NOT BALANCE_OUT MATCHES "bad_layout.json:3:17: definition.startAge: expected an integer")
  message(FATAL_ERROR "the refused layout's problem not named:\n${BALANCE_OUT}")
endif()
if(EXISTS "${WORK}/bad/balance.csv")
  message(FATAL_ERROR "a refused request wrote a table")
endif()

# A skill of zeros is the plain bot to the last touch, and a skilled run's recording replays to
# the same end: the skill draws from its own generator, never the game's.
function(play name)
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${WORK}/data" --level 3 --seed 2 --save "${WORK}/${name}"
                          --dump-state "${WORK}/${name}.json" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "agesprint ${ARGN} exited with ${rc}:\n${out}${err}")
  endif()
endfunction()
play(plain --autoplay)
play(exact --autoplay --skill exact)
play(clumsy --autoplay --skill clumsy --record "${WORK}/clumsy.jsonl")
play(replayed --replay "${WORK}/clumsy.jsonl")
foreach(pair "plain;exact" "clumsy;replayed")
  list(GET pair 0 a)
  list(GET pair 1 b)
  file(READ "${WORK}/${a}.json" da)
  file(READ "${WORK}/${b}.json" db)
  if(NOT da STREQUAL db)
    message(FATAL_ERROR "the ${a} and ${b} runs ended apart:\n--- ${a}\n${da}\n--- ${b}\n${db}")
  endif()
endforeach()
file(READ "${WORK}/plain.json" plain)
file(READ "${WORK}/clumsy.json" clumsy)
if(plain STREQUAL clumsy)
  message(FATAL_ERROR "the clumsy player played Level1 exactly as the plain bot")
endif()
