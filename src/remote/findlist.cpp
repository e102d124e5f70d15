#include "remote/listing.h"

#include <gumbo.h>

#include <QString>

namespace remote {

namespace {

const GumboVector *childrenOf(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    return nullptr;
}

// Visits the nodes below `root` in document order. The walk keeps its own
// stack: a malformed page may nest far deeper than the thread's stack allows.
template<typename Visit>
void walk(const GumboNode *root, Visit visit)
{
    std::vector<const GumboNode *> stack;
    const auto pushChildren = [&stack](const GumboNode *node) {
        if (const GumboVector *children = childrenOf(node))
            for (unsigned i = children->length; i-- > 0;)
                stack.push_back(static_cast<const GumboNode *>(children->data[i]));
    };
    pushChildren(root);
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        visit(node);
        pushChildren(node);
    }
}

// The text of all descendants, with all Unicode white space (the no-break
// space included) stripped at both ends.
std::string cellValue(const GumboNode *td)
{
    std::string raw;
    walk(td, [&raw](const GumboNode *n) {
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA)
            raw += n->v.text.text;
    });
    return QString::fromStdString(raw).trimmed().toStdString();
}

// The elements with `tag` below `node`, in document order, nested ones too.
std::vector<const GumboNode *> collect(const GumboNode *node, GumboTag tag)
{
    std::vector<const GumboNode *> out;
    walk(node, [&out, tag](const GumboNode *n) {
        if (n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == tag)
            out.push_back(n);
    });
    return out;
}

} // namespace

std::vector<ListingEntry> find_list(const std::string &html)
{
    std::vector<ListingEntry> entries;
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (!output)
        return entries;

    for (const GumboNode *table : collect(output->document, GUMBO_TAG_TABLE)) {
        for (const GumboNode *row : collect(table, GUMBO_TAG_TR)) {
            const std::vector<const GumboNode *> cells = collect(row, GUMBO_TAG_TD);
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
