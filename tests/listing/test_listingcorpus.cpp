#include "fuzzcorpus.h"

// The listing parser's fuzz corpus (fuzz/fuzz_listing.cpp built in), each
// input decoded, whole, in slices on the calling thread and on the shared
// parse threads, and its open elements counted both ways: the target aborts
// where the readings differ.
TEST(ListingCorpus, EveryInputReadsAsInTheFuzzTarget)
{
    testsupport::replayFuzzCorpus(KESTRUNE_LISTING_CORPUS);
}
