# The codec's decoder and encoder: plain Qt Core, nothing else of the engine.
list(APPEND FUZZ_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/engine/StandardMessageCodec.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/StandardMethodCodec.cpp)
