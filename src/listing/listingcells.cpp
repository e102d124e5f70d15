/*
 * Turns a table cell's subtree into an entry's strings: both readers take trimmed text from
 * fullValue, then cut it to their own bound, a name only after its link is consulted.
 */
#include "listing/listingcells.h"
#include "listing/listingbounds.h"
#include "listing/listingname.h"
#include "listing/utf8.h"

namespace remote {

namespace {

// A cell's text longer than this does not keep its room for the next.
constexpr std::size_t KEPT_ROOM = 64 * 1024;

// `text` cut to at most `bytes`, on a character boundary.
void cutTo(std::string &text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return;
    // text[bytes] is the first byte dropped; a continuation byte there means a split character.
    // With a limit of 256 and a two-byte character at 255, the cut moves to 255.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    text.resize(bytes);
    text.shrink_to_fit();
}

} // namespace

std::string CellReader::value(const GumboNode *td)
{
    std::string text = fullValue(td);
    cutTo(text, MAX_ENTRY_VALUE_BYTES);
    return text;
}

std::string CellReader::name(const GumboNode *td, std::size_t &bytes)
{
    const GumboAttribute *href = nullptr;
    walk(td, m_stack, [&](const GumboNode *node) {
        if (isHtml(node, GUMBO_TAG_A))
            href = gumbo_get_attribute(&node->v.element.attributes, "href");
        // An anchor without href doesn't end the search.
        return !href;
    });
    std::string text = fullValue(td);
    if (href)
        text = listedName(text, href->value);
    // Taken before the cut, so entriesOf can tell a shortened name.
    bytes = text.size();
    cutTo(text, MAX_ENTRY_NAME_BYTES);
    return text;
}

std::string CellReader::fullValue(const GumboNode *td)
{
    m_raw.clear();
    walk(td, m_stack, [&](const GumboNode *node) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
            m_raw += node->v.text.text;
        return true;
    });
    std::string text = trimUnicodeSpace(m_raw);
    // clear() keeps capacity, so one huge cell would hold its room.
    if (m_raw.capacity() > KEPT_ROOM)
        m_raw = std::string();
    return text;
}

} // namespace remote
