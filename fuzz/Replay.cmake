# The fuzz targets in the ordinary test build: one program, fuzz_replay, holds every
# fuzz/fuzz_NAME.cpp (its entry points renamed) and runs NAME's seeds from fuzz/corpus/NAME as
# the test fuzz_corpus_NAME, under the build's sanitizers. The libFuzzer build (scripts/fuzz)
# stays as it is; a target that stops compiling now stops the test build too.
file(GLOB FUZZ_REPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
set(FUZZ_REPLAY_EXTRA "")
set(FUZZ_REPLAY_INCLUDES "")
set(FUZZ_REPLAY_LIBRARIES "")
set(FUZZ_REPLAY_TABLE "")
set(FUZZ_REPLAY_DECLARATIONS "")
foreach(src ${FUZZ_REPLAY_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set_source_files_properties(${src} PROPERTIES COMPILE_DEFINITIONS
    "LLVMFuzzerTestOneInput=fuzzReplayRun_${name};LLVMFuzzerInitialize=fuzzReplayInitialize_${name}")
  # What the target's own file adds: the app's libraries hold what lies under src/; the rest
  # (the demo server's store) is compiled in here. Compiler options there are clang's.
  set(FUZZ_EXTRA_SOURCES "")
  set(FUZZ_EXTRA_LIBRARIES "")
  set(FUZZ_EXTRA_INCLUDES "")
  if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/${name}.cmake)
    include(${CMAKE_SOURCE_DIR}/fuzz/${name}.cmake)
  endif()
  foreach(extra ${FUZZ_EXTRA_SOURCES})
    string(FIND "${extra}" "${CMAKE_SOURCE_DIR}/src/" inLibraries)
    if(extra MATCHES "\\.cpp$" AND NOT inLibraries EQUAL 0)
      list(APPEND FUZZ_REPLAY_EXTRA ${extra})
    endif()
  endforeach()
  list(APPEND FUZZ_REPLAY_INCLUDES ${FUZZ_EXTRA_INCLUDES})
  list(APPEND FUZZ_REPLAY_LIBRARIES ${FUZZ_EXTRA_LIBRARIES})
  string(APPEND FUZZ_REPLAY_DECLARATIONS
    "extern \"C\" int fuzzReplayRun_${name}(const uint8_t *, size_t);\n"
    "extern \"C\" __attribute__((weak)) int fuzzReplayInitialize_${name}(int *, char ***);\n")
  string(APPEND FUZZ_REPLAY_TABLE "    {\"${name}\", fuzzReplayRun_${name}, fuzzReplayInitialize_${name}},\n")
  add_test(NAME fuzz_corpus_${name} COMMAND fuzz_replay ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(fuzz_corpus_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endforeach()
list(REMOVE_DUPLICATES FUZZ_REPLAY_EXTRA)
list(REMOVE_DUPLICATES FUZZ_REPLAY_INCLUDES)
list(REMOVE_DUPLICATES FUZZ_REPLAY_LIBRARIES)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay_targets.cpp CONTENT "// Made by fuzz/Replay.cmake.
#include <cstddef>
#include <cstdint>

struct ReplayTarget {
    const char *name;
    int (*run)(const uint8_t *data, size_t size);
    int (*initialize)(int *argc, char ***argv);
};

${FUZZ_REPLAY_DECLARATIONS}
extern const ReplayTarget fuzzReplayTargets[] = {
${FUZZ_REPLAY_TABLE}};
extern const size_t fuzzReplayTargetCount = sizeof(fuzzReplayTargets) / sizeof(fuzzReplayTargets[0]);
")
add_executable(fuzz_replay ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay_targets.cpp
  ${FUZZ_REPLAY_SOURCES} ${FUZZ_REPLAY_EXTRA})
set_target_properties(fuzz_replay PROPERTIES AUTOMOC OFF AUTORCC OFF)
target_include_directories(fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/app ${FUZZ_REPLAY_INCLUDES})
target_link_libraries(fuzz_replay PRIVATE App simdjson::simdjson ${FUZZ_REPLAY_LIBRARIES})
