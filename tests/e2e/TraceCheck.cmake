# Runs one headless game with a script and checks its trace (and files it left) against an
# expectation file. Lines of that file, '#' comments allowed:
#   count N REGEX      exactly N matches of REGEX in the trace
#   atleast N REGEX    N or more
#   atmost N REGEX     N or fewer
#   file NAME REGEX    the data folder's file NAME matches REGEX
# REGEX is a CMake regular expression; '.' also matches line ends, so "a.*b" means a, later b.
# Usage: cmake -DPROGRAM=... -DSCRIPT=... -DEXPECT=... -DSCREEN=768x1024 -DWORK=dir
#              [-DEXTRA="--rate-answer;yes"] -P TraceCheck.cmake
foreach(required PROGRAM SCRIPT EXPECT SCREEN WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "TraceCheck: -D${required}=... is missing")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/out)
execute_process(
  COMMAND ${PROGRAM} --headless --screen ${SCREEN} --data-dir ${WORK}/data --seed 7 --script ${SCRIPT}
          --out ${WORK}/out --trace ${EXTRA}
  OUTPUT_VARIABLE trace ERROR_VARIABLE errors RESULT_VARIABLE result)
file(WRITE ${WORK}/trace.jsonl "${trace}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "TraceCheck: the run ended with ${result}\n${errors}")
endif()

file(STRINGS ${EXPECT} lines)
set(failures 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^(count|atleast|atmost|file) ([^ ]+) (.+)$")
    message(FATAL_ERROR "TraceCheck: cannot read the expectation '${line}'")
  endif()
  set(kind ${CMAKE_MATCH_1})
  set(number ${CMAKE_MATCH_2})
  set(pattern "${CMAKE_MATCH_3}")
  if(kind STREQUAL "file")
    set(text "")
    if(EXISTS ${WORK}/data/${number})
      file(READ ${WORK}/data/${number} text)
    endif()
    if(NOT text MATCHES "${pattern}")
      message(SEND_ERROR "expected the file ${number} to match ${pattern}; it holds:\n${text}")
      math(EXPR failures "${failures} + 1")
    endif()
    continue()
  endif()
  string(REGEX MATCHALL "${pattern}" found "${trace}")
  list(LENGTH found matches)
  if((kind STREQUAL "count" AND NOT matches EQUAL number) OR
     (kind STREQUAL "atleast" AND matches LESS number) OR
     (kind STREQUAL "atmost" AND matches GREATER number))
    message(SEND_ERROR "expected ${kind} ${number} of ${pattern}, found ${matches}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "TraceCheck: ${failures} expectation(s) failed; the trace is in ${WORK}/trace.jsonl")
endif()
message(STATUS "TraceCheck: every expectation of ${EXPECT} holds")
