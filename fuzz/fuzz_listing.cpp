// libFuzzer target for listing pages: decoding, the count of open elements,
// the bounded parse and the reading of rows, whole and in slices.
//   scripts/fuzz.sh (builds it with clang into build-fuzz and runs it)
#include "remote/listing.h"
#include "remote/listingslices.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Small slices, so that short inputs are cut into slices too.
constexpr std::size_t SLICE_BYTES = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string html =
        remote::decode_body(std::string(reinterpret_cast<const char *>(data), size), "text/html");
    try {
        const remote::ListingPage whole = remote::read_listing(html, nullptr, 0);
        // A page cut into slices reads as the whole page does.
        if (remote::findSliceRun(html, SLICE_BYTES)) {
            const remote::ListingPage sliced = remote::read_listing(html, nullptr, SLICE_BYTES);
            if (!(sliced.entries == whole.entries) || sliced.isListing != whole.isListing)
                std::abort();
        }
    } catch (const remote::ListingError &) {
        // A page past a bound: a failed listing, which is fine here.
    }
    return 0;
}
