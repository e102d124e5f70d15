#pragma once
// A fuzz target's corpus replayed in a test: every input, its seeds and each
// input it failed on (scripts/fuzz.sh keeps those there), read as the fuzz
// target reads it. The target aborts where a reading breaks what it checks;
// a sanitized build of the test also stops at the first report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

// The fuzz target's entry point, built into the test as into the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace testsupport {

inline void replayFuzzCorpus(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> inputs;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no input in " << folder;
    for (const auto &path : inputs) {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.is_open()) << path;
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Named before it is read: an abort ends the test before any
        // assertion could name it.
        std::cout << "reading " << path.filename().string() << " (" << bytes.size() << " bytes)" << std::endl;
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()), 0)
            << path;
    }
}

} // namespace testsupport
