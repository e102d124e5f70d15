#pragma once
// How deep a page nests, measured on its text before the parser sees it.
// The parser repairs markup (an open cell ends at the next, a "</div>"
// closes what is open inside it, a formatting element is opened again after
// a block that closed it), so the count follows the same rules where they
// matter for depth, and counts an element as still open where it cannot
// tell. Linear in the page, with memory for the open elements only.
#include "remote/listingslices.h"
#include "remote/parsethreads.h"

#include <atomic>
#include <cstddef>
#include <string_view>

namespace remote {

struct Nesting {
    int depth = 0;         // the most elements open at once (counted to the first bound passed)
    std::size_t work = 0;  // the elements open at each tag, summed
};

// Stops at the first bound passed; a bound of 0 is none.
Nesting measureNesting(std::string_view html, int maxDepth = 0, std::size_t maxWork = 0,
                       const std::atomic<bool> *cancel = nullptr);

// Raises ListingError when the page passes MAX_LISTING_DEPTH or
// MAX_LISTING_NESTING_WORK, or the flag is set.
void checkNesting(std::string_view html, const std::atomic<bool> *cancel);
// The same for a page that is cut into `run`: its slices are counted apart,
// on `threads`, and what is raised is what the whole page raises.
void checkNesting(std::string_view html, const SliceRun &run, SliceThreads threads, const std::atomic<bool> *cancel);

} // namespace remote
