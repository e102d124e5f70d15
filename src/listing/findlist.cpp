// Reading a listing page, and what keeps it within its bounds
// (listingbounds.h):
//  - read_listing checks the page's size, takes a share of the process's
//    parser memory for a large page (ParseReservation), then hands it to
//    gumbo through BoundedParse (boundedparse.h), which holds the parse to
//    the memory, tree depth, processor time and cancel flag of ParseLimits,
//    all checked on what gumbo really builds, from its allocator hook;
//  - a long page is parsed a slice at a time where it lends itself to it
//    (listingslices.h finds a stretch of plain rows to cut; inSlices below
//    parses each slice between the page's head and tail): each parse holds
//    one slice's tree only, and the slices of one page share one parse's
//    memory (SharedBudget) while they parse on several threads
//    (parsethreads.h);
//  - Outline numbers the tree's tables, rows and cells in one walk, and
//    entriesOf makes the entries, their number and memory held to the
//    bounds, from the cells' values (listingcells.h) held to their lengths.
#include "listing/boundedparse.h"
#include "listing/listing.h"
#include "listing/listingcells.h"
#include "listing/listingslices.h"
#include "listing/parsethreads.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>
#include <unordered_map>

namespace remote {

namespace {

constexpr size_t NONE = SIZE_MAX;

struct Range {
    size_t begin = 0;
    size_t end = 0;
};

// Tables, rows and data cells numbered in document order. Everything inside
// an element comes after it and before its end, so the rows inside a table
// (at any depth) are a range of row numbers and the cells inside a row a
// range of cell numbers: one walk tells every table its rows and every row
// its cells, however deep tables nest.
struct Outline {
    std::vector<Range> tables;  // the rows inside each table
    std::vector<Range> rows;    // the cells inside each row
    std::vector<Range> rowsInRows;  // the rows inside each row (itself not)
    std::vector<const GumboNode *> rowNodes;
    std::vector<const GumboNode *> cells;
    bool headingRow = false;  // a row of header cells only: the column titles of a listing

    explicit Outline(const GumboNode *root)
    {
        if (!root)
            return;
        struct Frame {
            const GumboNode *node;
            unsigned next;
            size_t table;  // the number of the table or row this node is, else NONE
            size_t row;
            size_t headersBefore;
        };
        size_t headers = 0;
        std::vector<Frame> stack{{root, 0, NONE, NONE, 0}};
        while (!stack.empty()) {
            Frame &top = stack.back();
            const GumboVector *children = childrenOf(top.node);
            if (children && top.next < children->length) {
                const auto *child = static_cast<const GumboNode *>(children->data[top.next++]);
                Frame frame{child, 0, NONE, NONE, headers};
                if (isHtml(child, GUMBO_TAG_TABLE)) {
                    frame.table = tables.size();
                    tables.push_back({rows.size(), NONE});
                } else if (isHtml(child, GUMBO_TAG_TR)) {
                    frame.row = rows.size();
                    rows.push_back({cells.size(), NONE});
                    rowsInRows.push_back({rows.size(), NONE});
                    rowNodes.push_back(child);
                } else if (isHtml(child, GUMBO_TAG_TD)) {
                    cells.push_back(child);
                } else if (isHtml(child, GUMBO_TAG_TH)) {
                    ++headers;
                }
                stack.push_back(frame);
                continue;
            }
            if (top.table != NONE)
                tables[top.table].end = rows.size();
            if (top.row != NONE) {
                rows[top.row].end = cells.size();
                rowsInRows[top.row].end = rows.size();
                if (rows[top.row].begin == rows[top.row].end && headers > top.headersBefore)
                    headingRow = true;
            }
            stack.pop_back();
        }
    }
};

// What an entry holds in memory.
std::size_t bytesOf(const ListingEntry &e)
{
    const auto heap = [](const std::string &t) { return t.capacity() > 15 ? t.capacity() + 1 : 0; };
    return sizeof e + heap(e.name) + heap(e.date) + heap(e.ftype) + (e.size ? heap(*e.size) : 0);
}

// Keeps the count of what the entries of a page hold.
class EntryMemory {
public:
    void add(const ListingEntry &e) { add(bytesOf(e)); }
    void add(std::size_t bytes)
    {
        if ((m_bytes += bytes) > MAX_LISTING_ENTRY_BYTES)
            throw ListingError(ListingError::TooLarge, "Listing page's entries take more than "
                                                           + std::to_string(MAX_LISTING_ENTRY_BYTES / (1024 * 1024))
                                                           + " MiB");
    }

private:
    std::size_t m_bytes = 0;
};

bool isEntry(const Range &cells)
{
    const size_t n = cells.end - cells.begin;
    return n == 4 || n == 5;
}

// How often each item is asked for, from the ranges that ask for it.
std::vector<std::uint32_t> uses(size_t items, const std::vector<Range> &ranges)
{
    std::vector<std::int32_t> step(items + 1, 0);
    for (const Range &r : ranges) {
        ++step[r.begin];
        --step[r.end];
    }
    std::vector<std::uint32_t> count(items);
    std::int32_t running = 0;
    for (size_t i = 0; i < items; ++i)
        count[i] = std::uint32_t(running += step[i]);
    return count;
}

// Values made once each and kept only while another use of them is ahead:
// in an ordinary page every row and cell is used once and nothing is kept.
template<typename Value>
class Shared {
public:
    explicit Shared(std::vector<std::uint32_t> uses) : m_uses(std::move(uses)) {}

    template<typename Make>
    Value take(size_t i, Make make)
    {
        auto kept = m_kept.find(i);
        if (kept == m_kept.end()) {
            if (m_uses[i] <= 1)
                return make();
            kept = m_kept.emplace(i, make()).first;
        }
        if (--m_uses[i] > 0)
            return kept->second;
        Value last = std::move(kept->second);
        m_kept.erase(kept);
        return last;
    }

private:
    std::vector<std::uint32_t> m_uses;
    std::unordered_map<size_t, Value> m_kept;
};

// A parsed page with its outline; the tree goes with it.
class Parsed {
public:
    Parsed(const std::string &html, const ParseLimits &limits) : m_parse(html, limits), outline(m_parse.document())
    {
    }
    size_t heldBytes() const { return m_parse.heldBytes(); }

private:
    BoundedParse m_parse;

public:
    const Outline outline;
};

// Where the rows of the slices stand in a page parsed without them.
struct Insertion {
    size_t row = NONE;                  // the stand-in row
    std::vector<ListingEntry> entries;  // the slices' entries, in order
    std::vector<bool> holdsIt;          // the rows around the stand-in
};

// The entries of the page: the tables in document order, the rows of each
// in document order.
std::vector<ListingEntry> entriesOf(const Outline &page, Insertion *insertion = nullptr)
{
    const auto counts = [&](size_t r) {
        return !isEntry(page.rows[r]) || (insertion && insertion->holdsIt[r]) ? 0 : 1;
    };
    // A row of nested tables counts once for each table around it; its
    // entry is made once and copied. The cells that make an entry (the last
    // three of its row) may belong to several rows in the same way.
    std::vector<Range> nameCells, valueCells;
    std::vector<size_t> entriesUpTo(page.rows.size() + 1, 0);  // entries of the rows before each row
    for (size_t r = 0; r < page.rows.size(); ++r) {
        if (counts(r)) {
            nameCells.push_back({page.rows[r].end - 3, page.rows[r].end - 2});
            valueCells.push_back({page.rows[r].end - 2, page.rows[r].end});
        }
        const size_t inserted = insertion && insertion->row == r ? insertion->entries.size() : 0;
        entriesUpTo[r + 1] = entriesUpTo[r] + size_t(counts(r)) + inserted;
    }
    size_t total = 0;
    for (const Range &t : page.tables)
        total += entriesUpTo[t.end] - entriesUpTo[t.begin];
    if (total > MAX_LISTING_ENTRIES)
        throw ListingError(ListingError::TooLarge, "Listing page holds more than "
                                                       + std::to_string(MAX_LISTING_ENTRIES) + " entries");
    std::vector<ListingEntry> entries;
    entries.reserve(total);

    const std::vector<std::uint32_t> rowUses = uses(page.rows.size(), page.tables);
    std::uint32_t insertionsLeft = insertion && insertion->row != NONE ? rowUses[insertion->row] : 0;
    Shared<ListingEntry> rowEntries(rowUses);
    // A name cell of one row may be a date cell of another: names are kept apart.
    Shared<std::pair<std::string, std::size_t>> names(uses(page.cells.size(), nameCells));
    Shared<std::string> cellValues(uses(page.cells.size(), valueCells));
    CellReader reader;
    EntryMemory memory;
    std::size_t insertedBytes = 0;
    if (insertion)
        for (const ListingEntry &e : insertion->entries)
            insertedBytes += bytesOf(e);
    const auto name = [&](size_t cell) {
        return names.take(cell, [&] {
            std::pair<std::string, std::size_t> n;
            n.first = reader.name(page.cells[cell], n.second);
            return n;
        });
    };
    const auto value = [&](size_t cell) {
        return cellValues.take(cell, [&] { return reader.value(page.cells[cell]); });
    };
    for (const Range &table : page.tables) {
        for (size_t r = table.begin; r < table.end; ++r) {
            if (insertion && insertion->row == r) {
                memory.add(insertedBytes);
                if (--insertionsLeft > 0) {
                    entries.insert(entries.end(), insertion->entries.begin(), insertion->entries.end());
                } else {
                    std::move(insertion->entries.begin(), insertion->entries.end(), std::back_inserter(entries));
                    insertion->entries.clear();
                }
                continue;
            }
            if (!counts(r))
                continue;
            entries.push_back(rowEntries.take(r, [&] {
                const size_t first = page.rows[r].end - 3;
                ListingEntry e;
                auto [text, bytes] = name(first);
                e.name = std::move(text);
                if (bytes > e.name.size())
                    e.nameBytes = bytes;
                e.date = value(first + 1);
                std::string size = value(first + 2);
                if (size.empty()) {
                    e.ftype = FTYPE_DIR;
                } else {
                    e.ftype = FTYPE_FILE;
                    e.size = std::move(size);
                }
                return e;
            }));
            memory.add(entries.back());
        }
    }
    return entries;
}

size_t offsetOf(const GumboNode *element)
{
    return element->v.element.start_pos.offset;
}

bool fromItsOwnTag(const GumboNode *element)
{
    return !(element->parse_flags & (GUMBO_INSERTION_BY_PARSER | GUMBO_INSERTION_IMPLIED));
}

// How many tables hold each row.
std::vector<std::uint32_t> tablesAround(const Outline &page)
{
    return uses(page.rows.size(), page.tables);
}

// What the rows of one slice give.
struct SliceRows {
    std::vector<ListingEntry> entries;
    size_t cells = 0;
    bool headingRow = false;
    // Whether they are rows of the very tables around the stand-in, each
    // from its own tag, as many as the slice begins.
    bool fit = false;
};

// The slice parsed between the page's head and tail.
SliceRows readSlice(const std::string &html, const std::string &head, const Slice &slice, const std::string &tail,
                    std::uint32_t holders, const ParseLimits &limits)
{
    SliceRows out;
    const Parsed part(head + html.substr(slice.begin, slice.end - slice.begin) + tail, limits);
    const Outline &o = part.outline;
    const std::vector<std::uint32_t> around = tablesAround(o);
    const size_t from = head.size(), to = head.size() + (slice.end - slice.begin);
    int rows = 0;
    for (size_t r = 0; r < o.rows.size(); ++r) {
        const size_t at = offsetOf(o.rowNodes[r]);
        if (at < from || at >= to)
            continue;
        ++rows;
        if (around[r] != holders || !fromItsOwnTag(o.rowNodes[r]))
            return out;
        out.cells += o.rows[r].end - o.rows[r].begin;
    }
    if (rows != slice.rows)
        return out;
    out.headingRow = o.headingRow;
    // The slice's rows are the only rows of their part between head and
    // tail: their entries are those of the part less those of a page made
    // of the head and the tail alone, which the skeleton gives.
    Outline only = o;
    only.tables.clear();
    for (size_t r = 0; r < o.rows.size(); ++r) {
        const size_t at = offsetOf(o.rowNodes[r]);
        if (at >= from && at < to)
            only.tables.push_back({r, r + 1});
    }
    out.entries = entriesOf(only);
    out.fit = true;
    return out;
}

// A long page parsed a slice at a time, so that each parse holds only one
// slice's tree (a page's tree takes some fifteen times the page), and the
// slices parse on several threads at once. Each slice is parsed between the
// page's head and tail, in the very state the whole page would have reached
// there; the head and tail are parsed once more around a stand-in row,
// whose place takes the slices' entries. Nothing when the page does not
// lend itself to it (then it is parsed whole).
std::optional<ListingPage> inSlices(const std::string &html, const SliceRun &run, const ParseLimits &limits,
                                    SliceThreads threads)
{
    const std::string head = html.substr(0, run.begin);
    const std::string tail = html.substr(run.end);

    const Parsed skeleton(head + "<tr></tr>" + tail, limits);
    const Outline &outline = skeleton.outline;
    Insertion insertion;
    for (size_t r = 0; r < outline.rows.size(); ++r)
        if (offsetOf(outline.rowNodes[r]) == head.size() && fromItsOwnTag(outline.rowNodes[r]))
            insertion.row = r;
    if (insertion.row == NONE)
        return std::nullopt;  // the head does not end inside a table
    const std::uint32_t holders = tablesAround(outline)[insertion.row];

    // The slices that parse at once share the memory of one parse with the
    // skeleton. One that finds no room left is put off, to parse alone
    // after the others: what a slice gives never depends on which way.
    const size_t skeletonBytes = std::min(skeleton.heldBytes(), limits.maxBytes);
    SharedBudget budget(limits.maxBytes - skeletonBytes);
    ParseLimits together = limits;
    if (threads == SliceThreads::Shared)
        together.shared = &budget;
    std::vector<SliceRows> parts(run.slices.size());
    std::vector<char> putOff(run.slices.size(), 0);
    std::vector<std::exception_ptr> errors(run.slices.size());
    runTasks(threads, run.slices.size(), [&](size_t k) {
        try {
            parts[k] = readSlice(html, head, run.slices[k], tail, holders, together);
        } catch (const ParseDeferred &) {
            putOff[k] = 1;
            return true;
        } catch (...) {
            errors[k] = std::current_exception();
            return false;
        }
        return parts[k].fit;
    });

    // In page order, as if parsed one after the other: the first slice that
    // fails or does not fit decides.
    size_t sliceCells = 0;
    bool headingRow = outline.headingRow;
    ParseLimits alone = limits;  // beside the skeleton
    alone.maxBytes = limits.maxBytes - skeletonBytes;
    for (size_t k = 0; k < run.slices.size(); ++k) {
        if (putOff[k])
            parts[k] = readSlice(html, head, run.slices[k], tail, holders, alone);
        if (errors[k])
            std::rethrow_exception(errors[k]);
        if (!parts[k].fit)
            return std::nullopt;
        sliceCells += parts[k].cells;
        headingRow = headingRow || parts[k].headingRow;
        std::move(parts[k].entries.begin(), parts[k].entries.end(), std::back_inserter(insertion.entries));
        parts[k].entries = {};
    }

    // A row around the stand-in holds the slices' cells too.
    insertion.holdsIt.assign(outline.rows.size(), false);
    for (size_t r = 0; r < outline.rows.size(); ++r) {
        const Range &inner = outline.rowsInRows[r];
        if (inner.begin <= insertion.row && insertion.row < inner.end) {
            const size_t cells = outline.rows[r].end - outline.rows[r].begin + sliceCells;
            if (cells == 4 || cells == 5)
                return std::nullopt;  // its entry would be made of slice cells
            insertion.holdsIt[r] = true;
        }
    }
    ListingPage page;
    page.entries = entriesOf(outline, &insertion);
    page.isListing = !page.entries.empty() || headingRow;
    return page;
}

} // namespace

std::vector<ListingEntry> find_list(const std::string &html)
{
    return read_listing(html).entries;
}

std::vector<ListingEntry> find_list(const std::string &html, std::size_t sliceBytes, SliceThreads threads)
{
    return read_listing(html, nullptr, sliceBytes, threads).entries;
}

ListingPage read_listing(const std::string &html, const std::atomic<bool> *cancel, std::size_t sliceBytes,
                         SliceThreads threads)
{
    if (html.size() > MAX_LISTING_BYTES)
        throw ListingError(ListingError::TooLarge, "Listing page larger than "
                                                       + std::to_string(MAX_LISTING_BYTES / (1024 * 1024)) + " MiB");
    std::optional<SliceRun> run;
    if (sliceBytes > 0 && html.size() >= 2 * sliceBytes)
        run = findSliceRun(html, sliceBytes, threads);
    std::optional<ParseReservation> share;
    if (html.size() >= LARGE_LISTING_BYTES)
        share.emplace(cancel);
    ParseLimits limits;
    limits.cancel = cancel;
    limits.maxBytes = MAX_PARSER_BYTES;
    limits.cpuTime = std::chrono::seconds(MAX_PARSE_SECONDS);
    limits.maxDepth = MAX_LISTING_DEPTH;
    if (run)
        if (auto page = inSlices(html, *run, limits, threads))
            return std::move(*page);
    const Parsed parsed(html, limits);
    ListingPage page;
    page.entries = entriesOf(parsed.outline);
    page.isListing = !page.entries.empty() || parsed.outline.headingRow;
    return page;
}

} // namespace remote
