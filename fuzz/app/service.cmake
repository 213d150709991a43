# The service's replies that the program reads itself.
if(FERROWIND_SERVICE_READY)
  kest_fuzzer(resume_offset SOURCES resume_offset_fuzz.cpp LIBS ferrowind_app)
endif()
