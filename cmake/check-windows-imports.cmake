cmake_minimum_required(VERSION 3.25)

# Fails unless the Windows executable EXE imports only the DLLs in ALLOWED
# (names compared without regard to case), as objdump (OBJDUMP) reads them.
# Every DLL imported is loaded at the start of every status-line refresh, and
# a DLL that is not part of Windows (the C++ runtime's) is not on a user's machine.
execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
string(TOLOWER "${ALLOWED}" allowed)
set(unexpected "")
set(found "")
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  list(APPEND found "${dll}")
  if(NOT dll IN_LIST allowed)
    list(APPEND unexpected "${dll}")
  endif()
endforeach()
message(STATUS "${EXE} imports: ${found}")
if(unexpected)
  message(FATAL_ERROR "${EXE} imports DLLs loaded at every start that it must not: ${unexpected}")
endif()
