#pragma once
// gumbo's tree as a listing reads it: its walk, and the values of its cells.
#include <gumbo.h>

#include <cstddef>
#include <string>
#include <vector>

namespace remote {

inline bool isHtml(const GumboNode *node, GumboTag tag)
{
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag
           && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// The children that are part of the page. A template's contents are a
// document of their own that nobody sees: neither their text nor their rows
// count.
inline const GumboVector *childrenOf(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT)
        return &node->v.element.children;
    return nullptr;
}

// Calls `visit` on `top` and its descendants in document order, until it
// returns false. `stack` is room to reuse from one call to the next.
template <typename Visit>
void walk(const GumboNode *top, std::vector<const GumboNode *> &stack, Visit visit)
{
    // Own stack: a malformed page may nest far deeper than a thread's stack allows.
    stack.assign(1, top);
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (!visit(node))
            return;
        if (const GumboVector *children = childrenOf(node))
            for (unsigned i = children->length; i-- > 0;)
                stack.push_back(static_cast<const GumboNode *>(children->data[i]));
    }
}

// The values of cells, read with room that is reused from cell to cell.
class CellReader {
public:
    // The text of all descendants, with Unicode white space stripped at both
    // ends, cut to MAX_ENTRY_VALUE_BYTES.
    std::string value(const GumboNode *td);
    // The value of a name cell: its text, or the name its first link gives,
    // cut to MAX_ENTRY_NAME_BYTES; `bytes` is its whole length.
    std::string name(const GumboNode *td, std::size_t &bytes);

private:
    std::string fullValue(const GumboNode *td);

    std::vector<const GumboNode *> m_stack;
    std::string m_raw;
};

} // namespace remote
