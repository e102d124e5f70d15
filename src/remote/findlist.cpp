#include "remote/listing.h"
#include "remote/utf8.h"

#include <gumbo.h>

#include <cstdint>
#include <unordered_map>

namespace remote {

namespace {

constexpr size_t NONE = SIZE_MAX;

bool isHtml(const GumboNode *node, GumboTag tag)
{
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag
           && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// The children that are part of the page. A template's contents are a
// document of their own that nobody sees: neither their text nor their rows
// count.
const GumboVector *childrenOf(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT)
        return &node->v.element.children;
    return nullptr;
}

// The text of all descendants, with Unicode white space stripped at both ends.
std::string cellValue(const GumboNode *td)
{
    std::string raw;
    // Own stack: a malformed page may nest far deeper than a thread's stack allows.
    std::vector<const GumboNode *> stack{td};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
            raw += node->v.text.text;
        else if (const GumboVector *children = childrenOf(node))
            for (unsigned i = children->length; i-- > 0;)
                stack.push_back(static_cast<const GumboNode *>(children->data[i]));
    }
    return trimUnicodeSpace(raw);
}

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
    std::vector<const GumboNode *> cells;

    explicit Outline(const GumboNode *root)
    {
        struct Frame {
            const GumboNode *node;
            unsigned next;
            size_t table;  // the number of the table or row this node is, else NONE
            size_t row;
        };
        std::vector<Frame> stack{{root, 0, NONE, NONE}};
        while (!stack.empty()) {
            Frame &top = stack.back();
            const GumboVector *children = childrenOf(top.node);
            if (children && top.next < children->length) {
                const auto *child = static_cast<const GumboNode *>(children->data[top.next++]);
                Frame frame{child, 0, NONE, NONE};
                if (isHtml(child, GUMBO_TAG_TABLE)) {
                    frame.table = tables.size();
                    tables.push_back({rows.size(), NONE});
                } else if (isHtml(child, GUMBO_TAG_TR)) {
                    frame.row = rows.size();
                    rows.push_back({cells.size(), NONE});
                } else if (isHtml(child, GUMBO_TAG_TD)) {
                    cells.push_back(child);
                }
                stack.push_back(frame);
                continue;
            }
            if (top.table != NONE)
                tables[top.table].end = rows.size();
            if (top.row != NONE)
                rows[top.row].end = cells.size();
            stack.pop_back();
        }
    }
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

} // namespace

std::vector<ListingEntry> find_list(const std::string &html)
{
    std::vector<ListingEntry> entries;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // not needed here, and a broken page makes one per tag
    GumboOutput *output = gumbo_parse_with_options(&options, html.data(), html.size());
    if (!output)
        return entries;
    struct Release {
        const GumboOptions &options;
        GumboOutput *output;
        ~Release() { gumbo_destroy_output(&options, output); }
    } release{options, output};
    const Outline page(output->document);

    // A row of nested tables counts once for each table around it; its
    // entry is made once and copied. The cells that make an entry (the last
    // three of its row) may belong to several rows in the same way.
    std::vector<Range> entryCells;
    std::vector<size_t> entriesUpTo(page.rows.size() + 1, 0);  // entry rows before each row
    for (size_t r = 0; r < page.rows.size(); ++r) {
        const bool entry = isEntry(page.rows[r]);
        if (entry)
            entryCells.push_back({page.rows[r].end - 3, page.rows[r].end});
        entriesUpTo[r + 1] = entriesUpTo[r] + (entry ? 1 : 0);
    }
    size_t total = 0;
    for (const Range &t : page.tables)
        total += entriesUpTo[t.end] - entriesUpTo[t.begin];
    entries.reserve(total);

    Shared<ListingEntry> rowEntries(uses(page.rows.size(), page.tables));
    Shared<std::string> cellValues(uses(page.cells.size(), entryCells));
    const auto value = [&](size_t cell) {
        return cellValues.take(cell, [&] { return cellValue(page.cells[cell]); });
    };
    for (const Range &table : page.tables) {
        for (size_t r = table.begin; r < table.end; ++r) {
            if (!isEntry(page.rows[r]))
                continue;
            entries.push_back(rowEntries.take(r, [&] {
                const size_t first = page.rows[r].end - 3;
                ListingEntry e;
                e.name = value(first);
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
        }
    }
    return entries;
}

} // namespace remote
