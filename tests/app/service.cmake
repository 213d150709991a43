# Tests of the video service client and the commands that talk to it, against the stand-in.
if(NOT FERROWIND_SERVICE_READY)
  return()
endif()
