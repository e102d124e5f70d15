#pragma once
// The ranges of document numbers that the Docs folders of meetings were
// last seen to hold, kept between runs in a small SQLite file in the
// per-user folder: a lookup in a meeting seen before goes straight to its
// folder. Apart from them, the side folders (Inbox, Late_docs, revisions)
// where documents were found, with the numbers they listed: a shortcut for
// the numbers near those, never a bound of what a meeting holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace docsearch {

struct DocsRange {
    std::string docs;     // the folder's path below the base URL
    std::string meeting;  // the meeting's folder name
    std::string name;     // and its meeting name
    long order = 0;       // Meeting::order()
    long first = 0;       // DocNumber::ordinal() of the lowest and highest
    long last = 0;        // number listed
    int digits = 5;
    std::int64_t listed = 0;  // when the listing was read (seconds since 1970)
};

// What a kept range is of: a meeting's Docs folder, or a side folder.
enum class Held { Docs, Side };

class RangeStore {
public:
    // The per-user file; an empty name keeps nothing (every lookup is cold).
    explicit RangeStore(std::string file);
    static std::string perUserFile();

    // The ranges known for the group folder `group` (base URL and path),
    // in meeting order. Any thread; a file that can not be read gives none.
    std::vector<DocsRange> ranges(const std::string &group, Held held = Held::Docs) const;
    // Keeps `range` in place of what was known of its folder. A file that
    // can not be written keeps nothing, quietly: the next lookup is only
    // slower.
    void put(const std::string &group, const DocsRange &range, Held held = Held::Docs) const;
    // Forgets what was known of the folder at path `docs`.
    void forget(const std::string &group, const std::string &docs, Held held) const;

private:
    std::string m_file;
};

} // namespace docsearch
