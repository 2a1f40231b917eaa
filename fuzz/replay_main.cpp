// Runs one fuzz target's seeds through its entry point once each, as libFuzzer does before it
// starts mutating. The ordinary test build compiles every target into this program, with the
// sanitizers, so a target whose code no longer compiles or a seed that now fails is a failing
// test, not something found at the next fuzzing run.
// Usage: fuzz_replay TARGET CORPUS_FOLDER
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct ReplayTarget {
    const char *name;
    int (*run)(const uint8_t *data, size_t size);
    int (*initialize)(int *argc, char ***argv); // null: the target has none
};
extern const ReplayTarget fuzzReplayTargets[];
extern const size_t fuzzReplayTargetCount;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const ReplayTarget *target = nullptr;
    for (size_t i = 0; i < fuzzReplayTargetCount; ++i)
        if (std::strcmp(fuzzReplayTargets[i].name, argv[1]) == 0)
            target = &fuzzReplayTargets[i];
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> seeds;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(argv[2], error))
        if (entry.is_regular_file())
            seeds.push_back(entry.path());
    if (error || seeds.empty()) {
        std::fprintf(stderr, "fuzz_replay: no seeds in %s\n", argv[2]);
        return 1;
    }
    std::sort(seeds.begin(), seeds.end());

    // The target's own set-up sees the program's name only, as a fuzzing run without options.
    static int initArgc = 1;
    static char *initArgv[] = {argv[0], nullptr};
    static char **initArgvp = initArgv;
    if (target->initialize)
        target->initialize(&initArgc, &initArgvp);
    for (const auto &seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s: %s (%zu bytes)\n", target->name, seed.filename().c_str(), bytes.size());
        std::fflush(stdout);
        target->run(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu seeds replayed\n", target->name, seeds.size());
    return 0;
}
