# Includes run downward only: utils/ is the floor (it includes nothing of qzservice/,
# libs/, kvi/ or sim/), qzservice/ includes nothing of libs/, kvi/ or sim/, and libs/
# includes nothing of kvi/ or sim/.
# Run as a test: cmake -DROOT=<source dir> -P CheckIncludes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "CheckIncludes: ROOT is not set")
endif()

set(violations "")
function(check_folder folder forbidden_regex)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp
       ${ROOT}/${folder}/*.cc ${ROOT}/${folder}/*.py ${ROOT}/${folder}/*.tsv)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden_regex})/")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${ROOT} ${f})
      list(APPEND violations "${rel}: ${line}")
    endforeach()
  endforeach()
  set(violations ${violations} PARENT_SCOPE)
endfunction()

check_folder(utils "qzservice|libs|kvi|sim")
check_folder(qzservice "libs|kvi|sim")
check_folder(libs "kvi|sim")

if(violations)
  string(REPLACE ";" "\n  " text "${violations}")
  message(FATAL_ERROR "includes that run upward:\n  ${text}")
endif()
message(STATUS "includes run downward only")
