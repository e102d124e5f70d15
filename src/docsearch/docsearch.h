#pragma once
// Finds the folder that holds a document, given its number: the group's
// folder, its meetings in order, and a binary search over the ranges of
// numbers that the meetings' Docs folders hold, helped by the ranges kept
// from earlier lookups. A number that its meeting's Docs folder lacks, or
// that no Docs folder's range holds, is looked for in the side folders
// (Inbox, Late_docs, revisions) of the meeting, or of the meetings around
// it.
#include "docsearch/docnumber.h"
#include "docsearch/rangestore.h"
#include "listing/listing.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace docsearch {

// The entries of the folder at a path below the base URL; raises
// remote::HttpError (remote::HttpStatusError for an error status) when it
// can not be listed.
using Lister = std::function<std::vector<remote::ListingEntry>(const std::string &path)>;

// A lookup that ended without the document; the text says why.
class SearchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A lookup stopped by its caller.
class SearchCancelled : public std::runtime_error {
public:
    SearchCancelled() : std::runtime_error("The search was cancelled") {}
};

struct Found {
    std::string folder;  // path of the folder that lists the document
    std::vector<remote::ListingEntry> entries;  // that folder's listing
    std::string name;    // the document's entry
    std::string meeting; // its meeting name: "SA2#165"
};

class DocumentSearch {
public:
    // Looks below `top` (a path, the archive's top folder, ending with "/").
    // `progress` hears what the search looks at; `cancel`, when set, ends it.
    DocumentSearch(std::string base, std::string top, Lister list, RangeStore store,
                   std::function<void(const std::string &)> progress = {},
                   const std::atomic<bool> *cancel = nullptr);

    // Raises SearchError, SearchCancelled or what the lister raises.
    Found find(const DocNumber &number);

    // Listings asked for so far.
    int listings() const { return m_listings; }

    // More listings than this for one lookup end it.
    static constexpr int MAX_LISTINGS = 40;
    // A number that no meeting's Docs folder holds is looked for in the
    // side folders of at most this many meetings around it.
    static constexpr std::size_t MAX_MEETINGS_AROUND = 3;

private:
    struct Probe;
    std::vector<remote::ListingEntry> list(const std::string &path);
    bool probe(Probe &p, const std::string &group, const std::string &groupId, const std::string &key);
    std::optional<Found> lookAround(Probe &p, const std::string &group, const DocNumber &number);
    std::optional<Found> lookInKeptSide(const std::string &groupId, const std::vector<DocsRange> &known,
                                        const DocNumber &number);
    void keepSide(const std::string &groupId, DocsRange side, const std::vector<remote::ListingEntry> &entries,
                  const std::string &key);
    void say(const std::string &text) const;

    std::string m_base;
    std::string m_top;
    Lister m_list;
    RangeStore m_store;
    std::function<void(const std::string &)> m_progress;
    const std::atomic<bool> *m_cancel;
    int m_listings = 0;
};

// The entry of `entries` that is the document: a file whose name is the
// number with an extension (".zip" first, or the one typed), in any letter
// case; none when the listing has no such file.
std::optional<std::string> documentEntry(const std::vector<remote::ListingEntry> &entries, const DocNumber &number);

} // namespace docsearch
