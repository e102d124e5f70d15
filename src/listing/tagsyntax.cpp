/*
 * Finds the bounds of tags in raw HTML text by index, without copying or building anything. The
 * index that tagNameEnd returns is where tagEnd takes over, walking the attributes to the closing
 * ">".
 */
#include "listing/tagsyntax.h"
#include "text/ascii.h"

#include <cstring>

namespace remote {

bool startsWithNoCase(std::string_view s, std::size_t at, const char *word)
{
    const std::size_t n = std::strlen(word);
    // Lets callers pass a position just past a "<" near the end of the text.
    if (at + n > s.size())
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (text::asciiLower(s[at + i]) != word[i])
            return false;
    return true;
}

std::size_t tagEnd(std::string_view s, std::size_t at)
{
    // Quotes need states of their own because a ">" inside them does not end the tag: for <td
    // title="a>b"> read from index 3, the ">" at 12 is passed over and 15 is returned.
    enum { BEFORE_NAME, NAME, AFTER_NAME, BEFORE_VALUE, DOUBLE_QUOTED, SINGLE_QUOTED, UNQUOTED, AFTER_QUOTED } state =
        BEFORE_NAME;
    for (size_t i = at; i < s.size(); ++i) {
        const char c = s[i];
        switch (state) {
        case BEFORE_NAME:
            if (c == '>')
                return i;
            // A "=" here starts a name, so a quote right after it does not open a value.
            if (!isHtmlSpace(c) && c != '/')
                state = NAME;
            break;
        case NAME:
            if (c == '>')
                return i;
            if (isHtmlSpace(c))
                state = AFTER_NAME;
            else if (c == '/')
                state = BEFORE_NAME;
            else if (c == '=')
                state = BEFORE_VALUE;
            break;
        case AFTER_NAME:
            if (c == '>')
                return i;
            if (c == '/')
                state = BEFORE_NAME;
            else if (c == '=')
                state = BEFORE_VALUE;
            else if (!isHtmlSpace(c))
                state = NAME;
            break;
        case BEFORE_VALUE:
            if (c == '>')
                return i;
            if (c == '"')
                state = DOUBLE_QUOTED;
            else if (c == '\'')
                state = SINGLE_QUOTED;
            else if (!isHtmlSpace(c))
                state = UNQUOTED;
            break;
        case DOUBLE_QUOTED:
            if (c == '"')
                state = AFTER_QUOTED;
            break;
        case SINGLE_QUOTED:
            if (c == '\'')
                state = AFTER_QUOTED;
            break;
        // Quotes and "/" are part of an unquoted value; only white space or ">" ends it.
        case UNQUOTED:
            if (c == '>')
                return i;
            if (isHtmlSpace(c))
                state = BEFORE_NAME;
            break;
        case AFTER_QUOTED:
            if (c == '>')
                return i;
            // A name may follow the closing quote directly, as in a="b"c.
            state = BEFORE_NAME;
            if (!isHtmlSpace(c) && c != '/')
                state = NAME;
            break;
        }
    }
    // Also reached when a quote is never closed.
    return std::string_view::npos;
}

std::size_t tagNameEnd(std::string_view s, std::size_t at)
{
    // Gives the text's size when no delimiter follows, from which tagEnd returns npos.
    while (at < s.size() && !isHtmlSpace(s[at]) && s[at] != '/' && s[at] != '>')
        ++at;
    return at;
}

} // namespace remote
