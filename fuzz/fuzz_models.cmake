# The record readers and formatters: pure QtCore, no App library needed.
file(GLOB FUZZ_EXTRA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/models/*.cpp)
