#include "remote/listing.h"

#include <gumbo.h>

#include <QString>

namespace remote {

namespace {

void appendText(const GumboNode *node, std::string &out)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE
        || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        appendText(static_cast<const GumboNode *>(children.data[i]), out);
}

// Strips all Unicode white space (the no-break space included) at both ends.
std::string cellValue(const GumboNode *td)
{
    std::string raw;
    appendText(td, raw);
    return QString::fromStdString(raw).trimmed().toStdString();
}

// Collects the elements with `tag` below `node`, in document order. Nested
// elements of the same tag are collected as well.
void collect(const GumboNode *node, GumboTag tag, std::vector<const GumboNode *> &out)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE
        && node->type != GUMBO_NODE_DOCUMENT)
        return;
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                    : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            out.push_back(child);
        collect(child, tag, out);
    }
}

} // namespace

std::vector<ListingEntry> find_list(const std::string &html)
{
    std::vector<ListingEntry> entries;
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (!output)
        return entries;

    std::vector<const GumboNode *> tables;
    collect(output->document, GUMBO_TAG_TABLE, tables);
    for (const GumboNode *table : tables) {
        std::vector<const GumboNode *> rows;
        collect(table, GUMBO_TAG_TR, rows);
        for (const GumboNode *row : rows) {
            std::vector<const GumboNode *> cells;
            collect(row, GUMBO_TAG_TD, cells);
            if (cells.size() != 4 && cells.size() != 5)
                continue;
            const size_t first = cells.size() - 3;
            ListingEntry e;
            e.name = cellValue(cells[first]);
            e.date = cellValue(cells[first + 1]);
            const std::string size = cellValue(cells[first + 2]);
            if (size.empty()) {
                e.ftype = FTYPE_DIR;
            } else {
                e.ftype = FTYPE_FILE;
                e.size = size;
            }
            entries.push_back(std::move(e));
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return entries;
}

} // namespace remote
