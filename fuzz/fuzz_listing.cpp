// libFuzzer target for listing pages: decoding, the bounded parse and the reading of rows, whole and in slices, on the
// calling thread alone and on the shared parse threads.
//   scripts/fuzz.sh (builds it with clang into build-fuzz and runs it)
// The parser's tests run it too, on every input of fuzz/corpus/listing
// (tests/remote/test_listingcorpus.cpp).
#include "listing/listing.h"
#include "listing/listingslices.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Small slices, so that short inputs are cut into slices too.
constexpr std::size_t SLICE_BYTES = 256;

// What a reading gives, or the text of what it raised.
struct Outcome {
    remote::ListingPage page;
    std::string error;
    bool operator==(const Outcome &o) const
    {
        return page.entries == o.page.entries && page.isListing == o.page.isListing && error == o.error;
    }
};

template<typename Read>
Outcome outcomeOf(Read read)
{
    Outcome o;
    try {
        o.page = read();
    } catch (const remote::ListingError &e) {
        o.error = e.what();
    }
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using remote::SliceThreads;
    const std::string html =
        remote::decode_body(std::string(reinterpret_cast<const char *>(data), size), "text/html");
    const Outcome whole = outcomeOf([&] { return remote::read_listing(html, nullptr, 0); });
    const auto run = remote::findSliceRun(html, SLICE_BYTES);
    if (!run)
        return 0;
    // A page cut into slices reads as the whole page does (a page past a
    // bound as a whole may still be read in slices: each parse holds less).
    const Outcome sliced =
        outcomeOf([&] { return remote::read_listing(html, nullptr, SLICE_BYTES, SliceThreads::Calling); });
    if (whole.error.empty() && sliced.error.empty() && !(sliced == whole))
        std::abort();
    // On several threads exactly as on one, failures included.
    const Outcome shared =
        outcomeOf([&] { return remote::read_listing(html, nullptr, SLICE_BYTES, SliceThreads::Shared); });
    if (!(shared == sliced))
        std::abort();
    return 0;
}
