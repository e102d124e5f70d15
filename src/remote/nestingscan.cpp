#include "remote/nestingscan.h"
#include "remote/listingbounds.h"
#include "remote/tagsyntax.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace remote {

namespace {

using Names = std::unordered_set<std::string>;

const Names VOID_ELEMENTS = {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
                             "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};
// Their text is no markup (in HTML, not in SVG or MathML).
const Names RAW_TEXT = {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
const Names SPECIAL = {
    "address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br",
    "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt", "embed",
    "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6",
    "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li", "link", "listing", "main",
    "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "p", "param", "plaintext",
    "pre", "script", "section", "select", "source", "style", "summary", "table", "tbody", "td", "template",
    "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp"};
const Names SCOPE = {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"};
const Names MARKERS = {"applet", "object", "marquee", "template", "td", "th", "caption"};
const Names FORMATTING = {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong",
                          "tt", "u"};
// Opened inside SVG or MathML, they end it.
const Names BREAKOUT = {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em",
                        "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing",
                        "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike",
                        "sub", "sup", "table", "tt", "u", "ul", "var"};
// Inside these, SVG and MathML hold HTML again.
const Names INTEGRATION = {"foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext"};
const Names CLOSES_P = {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
                        "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu",
                        "nav", "ol", "p", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
                        "listing", "form", "hr", "xmp", "plaintext", "li", "dd", "dt"};
const Names HEADINGS = {"h1", "h2", "h3", "h4", "h5", "h6"};
const Names CLOSED_IN_SCOPE = {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog",
                               "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
                               "listing", "main", "menu", "nav", "ol", "pre", "section", "summary", "ul", "dd",
                               "dt", "applet", "marquee", "object"};
const Names TABLE_PARTS = {"td", "th", "tr", "tbody", "thead", "tfoot", "table", "caption", "colgroup"};

enum Flag : unsigned {
    FOREIGN = 1,
    IS_SPECIAL = 2,
    STRONG = 4,  // special, but neither address, div nor p
    IS_SCOPE = 8,
    TABLE_SCOPE = 16,
    MARKER = 32,
    IS_INTEGRATION = 64,
    IS_FORMATTING = 128,
};

// The sets that a name belongs to, besides the flags above.
enum Kind : unsigned {
    VOID = 1,
    RAW = 2,
    BREAKS_OUT = 4,
    INTEGRATES = 8,
    CLOSES_A_P = 16,
    HEADING = 32,
    SCOPED = 64,
    TABLE_PART = 128,
    FORMATS = 256,
};

unsigned htmlFlags(const std::string &name)
{
    unsigned f = 0;
    if (SPECIAL.count(name))
        f |= IS_SPECIAL | (name == "address" || name == "div" || name == "p" ? 0u : unsigned(STRONG));
    if (SCOPE.count(name))
        f |= IS_SCOPE;
    if (name == "html" || name == "table" || name == "template")
        f |= TABLE_SCOPE;
    if (MARKERS.count(name))
        f |= MARKER;
    if (FORMATTING.count(name))
        f |= IS_FORMATTING;
    return f;
}

unsigned kindsOf(const std::string &name)
{
    const std::pair<const Names *, Kind> sets[] = {
        {&VOID_ELEMENTS, VOID}, {&RAW_TEXT, RAW},        {&BREAKOUT, BREAKS_OUT},       {&INTEGRATION, INTEGRATES},
        {&CLOSES_P, CLOSES_A_P}, {&HEADINGS, HEADING}, {&CLOSED_IN_SCOPE, SCOPED}, {&TABLE_PARTS, TABLE_PART},
        {&FORMATTING, FORMATS}};
    unsigned k = 0;
    for (const auto &[set, kind] : sets)
        if (set->count(name))
            k |= kind;
    return k;
}

// Tags are told apart by number: these are the names that the rules below
// name one by one; every other name of the sets above follows them.
enum Tag : int {
    A, ADDRESS, BODY, BR, BUTTON, CAPTION, DD, DIV, DT, FONT, FORM, FRAMESET, H1, H2, H3, H4, H5, H6, HEAD, HTML,
    LI, MATH, NOBR, OL, OPTGROUP, OPTION, P, PLAINTEXT, SVG, TABLE, TBODY, TD, TEMPLATE, TFOOT, TH, THEAD, TR, UL,
    NAMED_TAGS
};
const char *const TAG_NAMES[NAMED_TAGS] = {
    "a", "address", "body", "br", "button", "caption", "dd", "div", "dt", "font", "form", "frameset", "h1", "h2",
    "h3", "h4", "h5", "h6", "head", "html", "li", "math", "nobr", "ol", "optgroup", "option", "p", "plaintext",
    "svg", "table", "tbody", "td", "template", "tfoot", "th", "thead", "tr", "ul"};

bool isHeading(int tag)
{
    return tag >= H1 && tag <= H6;  // the names of HEADINGS, in order
}

// The names that the rules know, each with its number, flags and sets.
struct KnownTags {
    static constexpr std::size_t LONGEST = 16;  // longer names are none of them
    std::vector<std::string> names;
    std::vector<unsigned> flags;
    std::vector<unsigned> kinds;

    // The number of a lower-case name, or -1.
    int find(std::string_view name) const
    {
        for (std::size_t i = slotOf(name);; i = (i + 1) % SLOTS) {
            const int id = m_slots[i];
            if (id < 0 || names[std::size_t(id)] == name)
                return id;
        }
    }

    KnownTags()
    {
        for (const char *name : TAG_NAMES)
            add(name);
        for (const Names *set : {&VOID_ELEMENTS, &RAW_TEXT, &SPECIAL, &SCOPE, &MARKERS, &FORMATTING, &BREAKOUT,
                                 &INTEGRATION, &CLOSES_P, &HEADINGS, &CLOSED_IN_SCOPE, &TABLE_PARTS})
            for (const std::string &name : *set)
                add(name);
    }

private:
    // Looked up at every tag: open addressing, a quarter full.
    static constexpr std::size_t SLOTS = 512;
    std::vector<int> m_slots = std::vector<int>(SLOTS, -1);

    static std::size_t slotOf(std::string_view name)
    {
        std::size_t h = name.size();
        for (const char c : name)
            h = h * 31 + static_cast<unsigned char>(c);
        return h % SLOTS;
    }
    void add(const std::string &name)
    {
        if (find(name) >= 0)
            return;
        std::size_t i = slotOf(name);
        while (m_slots[i] >= 0)
            i = (i + 1) % SLOTS;
        m_slots[i] = int(names.size());
        names.push_back(name);
        flags.push_back(htmlFlags(name));
        kinds.push_back(kindsOf(name));
    }
};

const KnownTags &knownTags()
{
    static const KnownTags known;
    return known;
}

// html and body (or head), which every page has.
constexpr int BASE_DEPTH = 2;

int top(const std::vector<int> &positions)
{
    return positions.empty() ? -1 : positions.back();
}

// The parser's open elements as far as the text tells them, with the
// formatting elements it would open again counted as open.
class OpenElements {
public:
    int depth() const { return int(m_stack.size() + m_detached); }
    int size() const { return int(m_stack.size()); }
    bool empty() const { return m_stack.empty(); }
    int topTag() const { return m_stack.back().tag; }
    bool topIs(int tag) const { return !empty() && topTag() == tag; }
    unsigned topFlags() const { return m_stack.back().flags; }
    bool foreignContext() const { return !empty() && (topFlags() & FOREIGN) && !(topFlags() & IS_INTEGRATION); }

    int topmost(int tag) const { return std::size_t(tag) < m_byTag.size() ? top(m_byTag[tag]) : -1; }
    int topmost(std::initializer_list<int> tags) const
    {
        int pos = -1;
        for (const int t : tags)
            pos = std::max(pos, topmost(t));
        return pos;
    }
    int special() const { return top(m_special); }
    int strong() const { return top(m_strong); }
    int scope() const { return top(m_scope); }
    int tableScope() const { return top(m_tableScope); }
    int html() const { return top(m_html); }

    void push(int tag, unsigned flags)
    {
        const int pos = int(m_stack.size());
        m_stack.push_back({tag, flags, m_detached});
        if (std::size_t(tag) >= m_byTag.size())
            m_byTag.resize(std::size_t(tag) + 1);
        m_byTag[tag].push_back(pos);
        const std::pair<unsigned, std::vector<int> *> kinds[] = {
            {IS_SPECIAL, &m_special}, {STRONG, &m_strong}, {IS_SCOPE, &m_scope}, {TABLE_SCOPE, &m_tableScope}};
        for (const auto &[flag, positions] : kinds)
            if (flags & flag)
                positions->push_back(pos);
        if (!(flags & FOREIGN))
            m_html.push_back(pos);
    }

    // Closes the element at `pos` by its own tag, and all above it.
    // Formatting elements above it stay in the parser's list and are opened
    // again at the next text, up to the cell or other marker around them.
    void closeFrom(int pos)
    {
        while (int(m_stack.size()) > pos) {
            const int at = int(m_stack.size()) - 1;
            const Entry &e = m_stack.back();
            if (e.flags & MARKER)
                m_detached = e.detachedBefore;
            else if ((e.flags & IS_FORMATTING) && at > pos)
                ++m_detached;
            m_byTag[e.tag].pop_back();
            for (std::vector<int> *positions : {&m_special, &m_strong, &m_scope, &m_tableScope, &m_html})
                if (top(*positions) == at)
                    positions->pop_back();
            m_stack.pop_back();
        }
    }
    void reopened()
    {
        if (m_detached > 0)
            --m_detached;
    }

    // The rest follows from the stack.
    bool operator==(const OpenElements &o) const { return m_stack == o.m_stack && m_detached == o.m_detached; }

private:
    struct Entry {
        int tag;
        unsigned flags;
        std::size_t detachedBefore;
        bool operator==(const Entry &o) const
        {
            return tag == o.tag && flags == o.flags && detachedBefore == o.detachedBefore;
        }
    };
    std::vector<Entry> m_stack;
    std::vector<std::vector<int>> m_byTag;  // the positions of each tag
    std::vector<int> m_special, m_strong, m_scope, m_tableScope, m_html;
    std::size_t m_detached = 0;
};

// A tag of the page: its number (the rules' own names first, then the
// other names the page uses, in order of appearance) and what the rules
// know of it.
struct TagRef {
    int tag;
    unsigned flags;
    unsigned kinds;
    bool is(unsigned kind) const { return kinds & kind; }
};

class Scanner {
public:
    Scanner(std::string_view html, int maxDepth, std::size_t maxWork, const std::atomic<bool> *cancel)
        : m_s(html), m_maxDepth(maxDepth), m_maxWork(maxWork), m_cancel(cancel)
    {
        m_nesting.depth = BASE_DEPTH;
    }

    // Counts the tags that begin from `i` up to `to`; returns where the
    // text after the last of them begins (past `to` when a tag, or what it
    // skips, reaches beyond).
    std::size_t scan(std::size_t i, std::size_t to)
    {
        std::size_t checked = i;
        while (i < to && !m_done) {
            if (i - checked > 65536) {
                checked = i;
                if (m_cancel && m_cancel->load(std::memory_order_relaxed))
                    throw ListingError(ListingError::Cancelled, "Listing cancelled");
            }
            i = m_s.find('<', i);
            if (i == std::string_view::npos || i >= to)
                return to;
            if (i + 1 >= m_s.size())
                return m_s.size();
            const char c = m_s[i + 1];
            if (c == '!')
                i = afterMarkupDeclaration(i);
            else if (c == '?')
                i = afterBogusComment(i);
            else if (c == '/' && i + 2 < m_s.size() && isAsciiAlpha(m_s[i + 2]))
                i = afterTag(i + 2, true);
            else if (c == '/')
                i = afterBogusComment(i);
            else if (isAsciiAlpha(c))
                i = afterTag(i + 1, false);
            else
                ++i;
        }
        return i;
    }

    const Nesting &nesting() const { return m_nesting; }
    // Whether a bound was passed or the rest of the page is text.
    bool done() const { return m_done; }
    // Whether the open elements are the same as those of `other`.
    bool sameOpenElements(const Scanner &other) const { return m_open == other.m_open; }

private:
    // The tag whose name is from `at` to `end`.
    TagRef tagRef(std::size_t at, std::size_t end)
    {
        const KnownTags &known = knownTags();
        if (end - at <= KnownTags::LONGEST) {
            char lower[KnownTags::LONGEST];
            for (std::size_t i = at; i < end; ++i)
                lower[i - at] = asciiLower(m_s[i]);
            const int id = known.find(std::string_view(lower, end - at));
            if (id >= 0)
                return {id, known.flags[std::size_t(id)], known.kinds[std::size_t(id)]};
        }
        const int next = int(known.names.size() + m_otherTags.size());
        return {m_otherTags.emplace(tagName(m_s, at, end), next).first->second, 0, 0};
    }

    std::size_t afterBogusComment(std::size_t at)
    {
        const std::size_t end = m_s.find('>', at);
        return end == std::string_view::npos ? m_s.size() : end + 1;
    }

    std::size_t afterMarkupDeclaration(std::size_t at)
    {
        if (m_s.compare(at, 4, "<!--") != 0)
            return afterBogusComment(at);
        // "<!-->" and "<!--->" are whole comments; "--!>" ends one too.
        if (m_s.compare(at + 4, 1, ">") == 0)
            return at + 5;
        if (m_s.compare(at + 4, 2, "->") == 0)
            return at + 6;
        const std::size_t plain = m_s.find("-->", at + 4), bang = m_s.find("--!>", at + 4);
        if (plain == std::string_view::npos && bang == std::string_view::npos)
            return m_s.size();
        return plain < bang ? plain + 3 : bang + 4;
    }

    std::size_t afterTag(std::size_t nameStart, bool endTag)
    {
        const std::size_t nameEnd = tagNameEnd(m_s, nameStart);
        const std::size_t close = tagEnd(m_s, nameEnd);
        if (close == std::string_view::npos)
            return m_s.size();  // a tag cut off by the end of the page is dropped
        const TagRef t = tagRef(nameStart, nameEnd);
        if (endTag) {
            endTagNamed(t);
            count();
            return close + 1;
        }
        const bool selfClosing = m_s[close - 1] == '/';
        const int before = m_open.size();
        if (!startTagNamed(t, selfClosing, m_s.substr(nameEnd, close - nameEnd))) {
            // An element closed at once (img, br) is still one level deeper.
            count(m_open.size() > before ? 0 : 1);
            return close + 1;
        }
        m_open.push(t.tag, t.flags);
        count();
        m_open.closeFrom(lastIndex());
        return afterRawText(close + 1, knownTags().names[t.tag]);
    }

    // The end of a script, style or the like: its end tag, else the page's.
    std::size_t afterRawText(std::size_t from, const std::string &name)
    {
        for (std::size_t at = m_s.find("</", from); at != std::string_view::npos; at = m_s.find("</", at + 2)) {
            const std::size_t after = at + 2 + name.size();
            if (startsWithNoCase(m_s, at + 2, name.c_str())
                && (after >= m_s.size() || isHtmlSpace(m_s[after]) || m_s[after] == '/' || m_s[after] == '>'))
                return at;
        }
        return m_s.size();
    }

    void count(int leaf = 0)
    {
        const int depth = m_open.depth() + BASE_DEPTH + leaf;
        m_nesting.depth = std::max(m_nesting.depth, depth);
        m_nesting.work += std::size_t(depth);
        if ((m_maxDepth > 0 && m_nesting.depth > m_maxDepth) || (m_maxWork > 0 && m_nesting.work > m_maxWork))
            m_done = true;
    }

    void pushNamed(int tag) { m_open.push(tag, knownTags().flags[tag]); }

    // Whether the element's text is raw text, to be skipped.
    bool startTagNamed(const TagRef &t, bool selfClosing, std::string_view attributes)
    {
        const int tag = t.tag;
        if (m_open.foreignContext()) {
            const bool fontBreaks = tag == FONT
                                    && (attributes.find("color") != std::string_view::npos
                                        || attributes.find("face") != std::string_view::npos
                                        || attributes.find("size") != std::string_view::npos);
            if (!t.is(BREAKS_OUT) && !fontBreaks) {
                if (!selfClosing)
                    m_open.push(tag, FOREIGN | (t.is(INTEGRATES) ? IS_INTEGRATION | IS_SCOPE | IS_SPECIAL | STRONG : 0));
                return false;
            }
            while (m_open.foreignContext())
                m_open.closeFrom(lastIndex());
        }
        if (tag == HTML || tag == BODY || tag == HEAD || tag == FRAMESET)
            return false;
        if (tag == SVG || tag == MATH) {
            if (!selfClosing)
                m_open.push(tag, FOREIGN);
            return false;
        }
        if (tag == LI)
            closeListItem(m_open.topmost(LI));
        else if (tag == DD || tag == DT)
            closeListItem(m_open.topmost({DD, DT}));
        if (t.is(CLOSES_A_P))
            closeP();
        if (t.is(HEADING) && !m_open.empty() && isHeading(m_open.topTag()))
            m_open.closeFrom(lastIndex());

        if (tag == TD || tag == TH) {
            closeInTable(m_open.topmost({TD, TH}));
            if (m_open.topIs(TABLE))
                pushNamed(TBODY);
            if (m_open.topIs(TBODY) || m_open.topIs(THEAD) || m_open.topIs(TFOOT))
                pushNamed(TR);
        } else if (tag == TR) {
            closeInTable(m_open.topmost(TR));
            if (m_open.topIs(TABLE))
                pushNamed(TBODY);
        } else if (tag == TBODY || tag == THEAD || tag == TFOOT) {
            closeInTable(m_open.topmost({TBODY, THEAD, TFOOT}));
        } else if (tag == TABLE) {
            // A table straight in a table (not in a cell) ends the first.
            const int table = m_open.topmost(TABLE);
            if (table >= 0 && m_open.topmost({TD, TH, CAPTION}) < table && m_open.topmost(TEMPLATE) < table)
                m_open.closeFrom(table);
        } else if (tag == OPTION || tag == OPTGROUP) {
            if (m_open.topIs(OPTION))
                m_open.closeFrom(lastIndex());
            if (tag == OPTGROUP && m_open.topIs(OPTGROUP))
                m_open.closeFrom(lastIndex());
        } else if (tag == A || tag == NOBR) {
            const int open = m_open.topmost(tag);
            if (open >= 0 && open >= m_open.special())
                m_open.closeFrom(open);
        } else if (tag == BUTTON) {
            const int open = m_open.topmost(BUTTON);
            if (open >= 0 && open > m_open.scope())
                m_open.closeFrom(open);
        }

        if (t.is(VOID))
            return false;
        if (t.is(RAW))
            return true;  // opened and closed around its text
        m_open.push(tag, t.flags);
        if (tag == PLAINTEXT)
            m_done = true;  // the rest of the page is its text
        return false;
    }

    void endTagNamed(const TagRef &t)
    {
        const int tag = t.tag;
        if (m_open.foreignContext()) {
            const int open = m_open.topmost(tag);
            if (open >= 0 && open > m_open.html()) {
                m_open.closeFrom(open);
                return;
            }
        }
        if (tag == HTML || tag == BODY || tag == HEAD || tag == FRAMESET || tag == BR || tag == FORM)
            return;  // the parser keeps what is open (a form stays open when its end tag comes at the wrong place)
        int open = m_open.topmost(tag);
        if (t.is(TABLE_PART)) {
            if (open >= 0 && open >= m_open.tableScope())
                m_open.closeFrom(open);
        } else if (tag == P) {
            closeP();
        } else if (tag == LI) {
            if (open >= 0 && open > std::max(m_open.scope(), m_open.topmost({OL, UL})))
                m_open.closeFrom(open);
        } else if (t.is(HEADING)) {
            open = m_open.topmost({H1, H2, H3, H4, H5, H6});
            if (open >= 0 && open >= m_open.scope())
                m_open.closeFrom(open);
        } else if (t.is(SCOPED)) {
            if (open >= 0 && open >= m_open.scope())
                m_open.closeFrom(open);
        } else if (tag == TEMPLATE) {
            if (open >= 0)
                m_open.closeFrom(open);
        } else if (t.is(FORMATS)) {
            if (open < 0)
                m_open.reopened();  // one that was to be opened again no longer is
            else if (open >= m_open.special())
                m_open.closeFrom(open);
        } else if (open >= 0 && open >= m_open.special()) {
            m_open.closeFrom(open);
        }
    }

    int lastIndex() const { return m_open.size() - 1; }

    void closeP()
    {
        const int p = m_open.topmost(P);
        if (p >= 0 && p > std::max(m_open.scope(), m_open.topmost(BUTTON)))
            m_open.closeFrom(p);
    }
    void closeListItem(int open)
    {
        if (open >= 0 && open >= m_open.strong())
            m_open.closeFrom(open);
    }
    void closeInTable(int open)
    {
        if (open >= 0 && open > m_open.tableScope())
            m_open.closeFrom(open);
    }

    std::string_view m_s;
    int m_maxDepth;
    std::size_t m_maxWork;
    const std::atomic<bool> *m_cancel;
    std::unordered_map<std::string, int> m_otherTags;
    OpenElements m_open;
    Nesting m_nesting;
    bool m_done = false;
};

} // namespace

Nesting measureNesting(std::string_view html, int maxDepth, std::size_t maxWork, const std::atomic<bool> *cancel)
{
    Scanner scanner(html, maxDepth, maxWork, cancel);
    scanner.scan(0, html.size());
    return scanner.nesting();
}

namespace {

// The count of a page whose slices are counted apart, each from the state
// that the head leaves. That is the count of the whole page when every
// slice leaves the state as it found it and ends with a tag of its own;
// nothing when one does not, or a bound is passed (the whole page's count
// then tells which bound comes first).
std::optional<Nesting> nestingInSlices(std::string_view html, const SliceRun &run, SliceThreads threads,
                                       const std::atomic<bool> *cancel)
{
    Scanner head(html, MAX_LISTING_DEPTH, MAX_LISTING_NESTING_WORK, cancel);
    if (head.scan(0, run.begin) != run.begin || head.done())
        return std::nullopt;
    const std::size_t count = run.slices.size();
    std::vector<Nesting> counts(count);
    std::vector<char> fits(count, 0);
    runTasks(threads, count, [&](std::size_t k) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw ListingError(ListingError::Cancelled, "Listing cancelled");
        Scanner slice = head;
        const Slice &s = run.slices[k];
        fits[k] = slice.scan(s.begin, s.end) == s.end && !slice.done() && slice.sameOpenElements(head);
        counts[k] = slice.nesting();
        return bool(fits[k]);
    });
    Scanner whole = head;
    whole.scan(run.end, html.size());
    if (whole.done())
        return std::nullopt;
    Nesting n = whole.nesting();
    for (std::size_t k = 0; k < count; ++k) {
        if (!fits[k])
            return std::nullopt;
        n.depth = std::max(n.depth, counts[k].depth);
        n.work += counts[k].work - head.nesting().work;
    }
    if (n.depth > MAX_LISTING_DEPTH || n.work > MAX_LISTING_NESTING_WORK)
        return std::nullopt;
    return n;
}

} // namespace

void checkNesting(std::string_view html, const SliceRun &run, SliceThreads threads, const std::atomic<bool> *cancel)
{
    if (!nestingInSlices(html, run, threads, cancel))
        checkNesting(html, cancel);
}

void checkNesting(std::string_view html, const std::atomic<bool> *cancel)
{
    const Nesting n = measureNesting(html, MAX_LISTING_DEPTH, MAX_LISTING_NESTING_WORK, cancel);
    if (n.depth > MAX_LISTING_DEPTH)
        throw ListingError(ListingError::TooLarge,
                           "Listing page nested too deeply (more than " + std::to_string(MAX_LISTING_DEPTH)
                               + " elements open at once)");
    if (n.work > MAX_LISTING_NESTING_WORK)
        throw ListingError(ListingError::TooLarge,
                           "Listing page too costly to parse (its elements nested more than "
                               + std::to_string(MAX_LISTING_NESTING_WORK) + " levels deep, counted over all its tags)");
}

} // namespace remote
