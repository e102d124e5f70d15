#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

// The fuzz target's entry point: fuzz/fuzz_listing.cpp is built into this
// test as it is into the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace fs = std::filesystem;

// Every input of the fuzzer's corpus, its seeds and each input it failed on
// (scripts/fuzz.sh keeps those there), read as the fuzz target reads it:
// decoded, whole, in slices on the calling thread and on the shared parse
// threads, and its open elements counted both ways. The target aborts where
// the readings differ; a sanitized build of this test also stops at the
// first report.
TEST(ListingCorpus, EveryInputReadsAsInTheFuzzTarget)
{
    std::vector<fs::path> inputs;
    for (const auto &entry : fs::directory_iterator(KESTRUNE_LISTING_CORPUS))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no input in " << KESTRUNE_LISTING_CORPUS;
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
