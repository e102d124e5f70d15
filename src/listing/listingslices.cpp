#include "listing/listingslices.h"
#include "listing/tagsyntax.h"
#include "text/ascii.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace remote {

namespace {

using namespace std::string_view_literals;

constexpr size_t READ_GROUP_BYTES = 64 * 1024;

// Elements that stay inside the cell that holds them and change neither the
// tokenizer's state nor the table's: no raw text, no tables, no forms, no
// foreign content, no templates.
const std::set<std::string, std::less<>> INLINE = {
    "a",    "abbr", "b",  "bdi", "bdo",    "big",    "br",   "cite",  "code", "data", "dfn", "div",
    "em",   "font", "i",  "img", "kbd",    "mark",   "p",    "q",     "s",    "samp", "small", "span",
    "strike", "strong", "sub", "sup", "time", "tt", "u", "var", "wbr",
};

// The rows that begin in a stretch from one "</tr>" to the next, or -1 when
// the stretch holds anything else than plain rows. It starts and ends
// outside any row.
int plainRows(std::string_view s)
{
    bool inRow = false, inCell = false;
    int rows = 0;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\0')
            return -1;
        if (c != '<') {
            if (!inCell && !isHtmlSpace(c))
                return -1;  // text in a table outside cells moves before the table
            ++i;
            continue;
        }
        const bool end = i + 1 < s.size() && s[i + 1] == '/';
        const size_t nameStart = i + (end ? 2 : 1);
        if (nameStart >= s.size() || !text::isAsciiAlpha(s[nameStart]))
            return -1;  // comments, doctypes, processing instructions, a lone "<"
        const size_t nameEnd = tagNameEnd(s, nameStart);
        // In lower case; a longer name is none of those below and stays empty.
        char lower[8];
        std::string_view name;
        if (nameEnd - nameStart <= sizeof lower) {
            for (size_t k = nameStart; k < nameEnd; ++k)
                lower[k - nameStart] = text::asciiLower(s[k]);
            name = std::string_view(lower, nameEnd - nameStart);
        }
        const size_t close = tagEnd(s, nameEnd);
        if (close == std::string_view::npos)
            return -1;
        if (name == "tr"sv) {
            if (end && !inRow)
                return -1;
            if (!end)
                ++rows;
            inRow = !end;
            inCell = false;
        } else if (name == "td"sv || name == "th"sv) {
            if (!inRow || (end && !inCell))
                return -1;
            inCell = !end;
        } else if (!inCell || !INLINE.count(name)) {
            return -1;
        }
        i = close + 1;
    }
    return inRow || inCell ? -1 : rows;
}

// The positions right after each "</tr>", in any letter case.
std::vector<size_t> rowEnds(std::string_view s)
{
    std::vector<size_t> cuts;
    for (size_t at = s.find("</"); at != std::string_view::npos; at = s.find("</", at + 2))
        if (startsWithNoCase(s, at + 2, "tr>"))
            cuts.push_back(at + 5);
    return cuts;
}

bool holdsFrameset(std::string_view s)
{
    for (size_t at = s.find('<'); at != std::string_view::npos; at = s.find('<', at + 1))
        if (startsWithNoCase(s, at + 1, "frameset"))
            return true;
    return false;
}

} // namespace

std::optional<SliceRun> findSliceRun(const std::string &html, std::size_t sliceBytes, SliceThreads threads)
{
    const std::string_view page(html);
    const std::vector<size_t> cuts = rowEnds(page);
    const size_t stretches = cuts.empty() ? 0 : cuts.size() - 1;
    std::vector<int> rows(stretches, -1);
    // The stretches are read in groups, each of a few stretches more than
    // READ_GROUP_BYTES.
    std::vector<size_t> groups;  // the first stretch of each
    for (size_t k = 0; k < stretches; ++k)
        if (groups.empty() || cuts[k] - cuts[groups.back()] >= READ_GROUP_BYTES)
            groups.push_back(k);
    runTasks(threads, groups.size(), [&](size_t g) {
        const size_t last = g + 1 < groups.size() ? groups[g + 1] : stretches;
        for (size_t k = groups[g]; k < last; ++k)
            rows[k] = plainRows(page.substr(cuts[k], cuts[k + 1] - cuts[k]));
        return true;
    });

    // The longest chain of plain stretches between consecutive cuts.
    size_t bestFirst = 0, bestLast = 0, first = 0;
    for (size_t k = 0; k < stretches; ++k) {
        if (rows[k] < 0) {
            first = k + 1;
            continue;
        }
        if (cuts[k + 1] - cuts[first] > cuts[bestLast] - cuts[bestFirst]) {
            bestFirst = first;
            bestLast = k + 1;
        }
    }
    if (cuts.empty() || cuts[bestLast] - cuts[bestFirst] < 2 * sliceBytes)
        return std::nullopt;

    SliceRun run;
    run.begin = cuts[bestFirst];
    run.end = cuts[bestLast];
    // Each slice is parsed with the head and the tail around it: make the
    // slices large enough that these count little.
    const size_t around = run.begin + (html.size() - run.end);
    const size_t target = std::max(sliceBytes, 4 * around);
    if (run.end - run.begin < 2 * target || holdsFrameset(page.substr(run.end)))
        return std::nullopt;
    Slice slice{run.begin, run.begin, 0};
    for (size_t k = bestFirst; k < bestLast; ++k) {
        slice.end = cuts[k + 1];
        slice.rows += rows[k];
        if (slice.end - slice.begin >= target || k + 1 == bestLast) {
            run.slices.push_back(slice);
            slice = Slice{slice.end, slice.end, 0};
        }
    }
    return run;
}

} // namespace remote
