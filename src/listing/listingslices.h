#pragma once
// Where a long listing page may be cut so that each piece parses as it does
// within the whole page: a stretch of plain table rows, found by a cautious
// reading of the text that gives up at anything it does not know.
#include "listing/parsethreads.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace remote {

struct Slice {
    std::size_t begin = 0;
    std::size_t end = 0;
    int rows = 0;  // the rows that begin in it
};

struct SliceRun {
    std::size_t begin = 0;      // right after a "</tr>": what comes before is the head
    std::size_t end = 0;        // right after a "</tr>": what comes after is the tail
    std::vector<Slice> slices;  // from begin to end, about `sliceBytes` each
};

// The longest stretch of the page made of rows that only hold cells, text,
// character references and simple inline elements, cut after "</tr>" into
// slices of at least `sliceBytes`; nothing when the page has no stretch
// worth cutting or its tail may depend on what the rows did (a frameset).
// The stretches between cuts are read on `threads`.
std::optional<SliceRun> findSliceRun(const std::string &html, std::size_t sliceBytes,
                                     SliceThreads threads = SliceThreads::Calling);

} // namespace remote
