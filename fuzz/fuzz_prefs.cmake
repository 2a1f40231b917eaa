# The preferences file's store (platform, Qt Core only) and the records its values are read into.
list(APPEND FUZZ_EXTRA_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/PreferencesStore.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PreferencesStore.h)
