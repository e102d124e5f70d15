/*
 * Cuts a link down to its last path segment, and prefers that name to the cell text only where
 * trimming it gives the cell text.
 */
#include "listing/listingname.h"

#include "text/urlencode.h"
#include "listing/utf8.h"

#include <algorithm>

namespace remote {

namespace {

bool isControlOrSpace(char c)
{
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as controls.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string linkedName(const std::string &href)
{
    const auto begin = std::find_if_not(href.begin(), href.end(), isControlOrSpace);
    const auto end = std::find_if_not(href.rbegin(), std::string::const_reverse_iterator(begin), isControlOrSpace).base();
    std::string path(begin, end);
    path.erase(std::remove_if(path.begin(), path.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }),
               path.end());
    // min turns npos into the size, where erase removes nothing; erase(npos) would throw.
    path.erase(std::min(path.find('#'), path.size()));
    path.erase(std::min(path.find('?'), path.size()));
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    // Decoded last, so that a "%2F" within the segment is not taken for a separator.
    return percent_decode(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string listedName(const std::string &cellText, const std::string &href)
{
    std::string linked = linkedName(href);
    if (linked != cellText && trimUnicodeSpace(linked) == cellText)
        return linked;
    return cellText;
}

} // namespace remote
