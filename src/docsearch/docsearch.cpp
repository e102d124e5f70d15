#include "docsearch/docsearch.h"

#include "docsearch/groupfolders.h"
#include "docsearch/meetings.h"
#include "mirror/nameutil.h"
#include "remote/httperror.h"
#include "remote/textutil.h"

#include <chrono>
#include <optional>

namespace docsearch {

namespace {

using remote::lower;

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool isNotFound(const remote::HttpError &e)
{
    const auto *status = dynamic_cast<const remote::HttpStatusError *>(&e);
    return status && (status->status() == 404 || status->status() == 410);
}

// Folders of a meeting, beside Docs, where a document may stand instead.
bool isSideFolder(const std::string &name)
{
    const std::string l = lower(name);
    return l == "inbox" || l == "late_docs" || l == "latedocs" || l.find("revision") != std::string::npos;
}

} // namespace

std::optional<std::string> documentEntry(const std::vector<remote::ListingEntry> &entries, const DocNumber &number)
{
    const std::string wanted = lower(number.text());
    std::optional<std::string> found;
    for (const auto &e : entries) {
        if (e.isDir())
            continue;
        const std::string name = lower(e.name);
        if (name.compare(0, wanted.size(), wanted) != 0)
            continue;
        const std::string rest = name.substr(wanted.size());
        if (rest == ".zip")
            return e.name;
        // Another extension: taken unless ".zip" was typed, and only when
        // no archive of the same number follows.
        if (!number.zip && !found && rest.size() > 1 && rest[0] == '.' && rest.find('.', 1) == std::string::npos)
            found = e.name;
    }
    return found;
}

struct DocumentSearch::Probe {
    Meeting meeting;
    std::string docs;  // path of its Docs folder; empty when it has none
    std::optional<std::vector<remote::ListingEntry>> entries;  // of docs, when listed
    std::optional<std::vector<remote::ListingEntry>> meetingEntries;
    bool hasRange = false;
    long first = 0;
    long last = 0;
    int digits = 5;
    bool fromStore = false;  // the range is an earlier lookup's
    bool checked = false;    // listed (or found to have no Docs) in this lookup
};

DocumentSearch::DocumentSearch(std::string base, std::string top, Lister list, RangeStore store,
                               std::function<void(const std::string &)> progress, const std::atomic<bool> *cancel)
    : m_base(std::move(base)), m_top(std::move(top)), m_list(std::move(list)), m_store(std::move(store)),
      m_progress(std::move(progress)), m_cancel(cancel)
{
    if (m_top.empty() || m_top.back() != '/')
        m_top += '/';
}

void DocumentSearch::say(const std::string &text) const
{
    if (m_progress)
        m_progress(text);
}

std::vector<remote::ListingEntry> DocumentSearch::list(const std::string &path)
{
    if (m_cancel && m_cancel->load())
        throw SearchCancelled();
    if (m_listings >= MAX_LISTINGS)
        throw SearchError("The search gave up after " + std::to_string(MAX_LISTINGS) + " listings");
    ++m_listings;
    try {
        return m_list(path);
    } catch (const remote::HttpError &e) {
        if (e.kind() == remote::FailureKind::Cancelled || (m_cancel && m_cancel->load()))
            throw SearchCancelled();
        throw;
    }
}

// Lists the Docs folder of `p` and reads its range; keeps the range.
bool DocumentSearch::probe(Probe &p, const std::string &group, const std::string &groupId, const std::string &key)
{
    p.checked = true;
    const std::string meetingPath = group + p.meeting.folder + "/";
    if (p.docs.empty())
        p.docs = meetingPath + "Docs/";
    say("Looking in " + p.meeting.name + " (" + m_base + p.docs + ")");
    try {
        p.entries = list(p.docs);
    } catch (const remote::HttpError &e) {
        if (!isNotFound(e))
            throw;
        // Not "Docs": the meeting's own listing tells how it is written.
        p.meetingEntries = list(meetingPath);
        p.docs.clear();
        for (const auto &entry : *p.meetingEntries)
            if (entry.isDir() && lower(entry.name) == "docs")
                p.docs = meetingPath + entry.name + "/";
        if (p.docs.empty()) {
            p.hasRange = false;
            return false;
        }
        p.entries = list(p.docs);
    }
    p.hasRange = false;
    for (const auto &entry : *p.entries) {
        if (entry.isDir())
            continue;
        const auto n = numberInName(entry.name, key);
        if (!n)
            continue;
        const long o = n->ordinal();
        if (!p.hasRange || o < p.first)
            p.first = o;
        if (!p.hasRange || o > p.last)
            p.last = o;
        if (!p.hasRange)
            p.digits = n->digits;
        p.hasRange = true;
    }
    p.fromStore = false;
    if (p.hasRange)
        m_store.put(groupId, DocsRange{p.docs, p.meeting.folder, p.meeting.name, p.meeting.order(), p.first, p.last,
                                       p.digits, now()});
    return p.hasRange;
}

// The document in the meeting's Docs listing, else in its side folders.
std::optional<Found> DocumentSearch::lookAround(Probe &p, const std::string &group, const DocNumber &number)
{
    if (p.entries)
        if (const auto name = documentEntry(*p.entries, number))
            return Found{p.docs, *p.entries, *name, p.meeting.name};
    const std::string meetingPath = group + p.meeting.folder + "/";
    if (!p.meetingEntries)
        p.meetingEntries = list(meetingPath);
    std::vector<std::string> folders;
    for (const auto &entry : *p.meetingEntries)
        if (entry.isDir() && isSideFolder(entry.name))
            folders.push_back(meetingPath + entry.name + "/");
    // Revision folders inside those are looked at after them.
    for (std::size_t i = 0; i < folders.size() && i < 8; ++i) {
        say("Looking in " + p.meeting.name + " (" + m_base + folders[i] + ")");
        auto entries = list(folders[i]);
        if (const auto name = documentEntry(entries, number))
            return Found{folders[i], std::move(entries), *name, p.meeting.name};
        for (const auto &entry : entries)
            if (entry.isDir() && lower(entry.name).find("revision") != std::string::npos)
                folders.push_back(folders[i] + entry.name + "/");
    }
    return std::nullopt;
}

Found DocumentSearch::find(const DocNumber &number)
{
    const auto folder = groupFolder(number.key);
    if (!folder)
        throw SearchError("Unknown group \"" + number.key + "\" in " + number.text() + ": the known groups are "
                          + knownGroups());
    const std::string group = m_top + *folder + "/";
    const std::string groupId = m_base + group;
    const std::string nick = nameutil::NICKNAME.count(number.key) ? nameutil::NICKNAME.at(number.key) : number.key;
    const long wanted = number.ordinal();
    const std::string text = number.text();
    const auto notFound = [&](const std::string &why) { return SearchError(text + " was not found: " + why); };
    const auto rangeText = [&](const Probe &p) {
        return numberText(number.key, p.first, p.digits) + " to " + numberText(number.key, p.last, p.digits);
    };

    // A meeting seen before whose range holds the number: its folder alone.
    const std::vector<DocsRange> known = m_store.ranges(groupId);
    for (const DocsRange &r : known) {
        if (wanted < r.first || wanted > r.last)
            continue;
        Probe p;
        p.meeting.folder = r.meeting;
        p.meeting.name = r.name;
        p.meeting.number = int(r.order / 4);
        p.meeting.rank = int(r.order % 4);
        p.docs = r.docs;
        try {
            probe(p, group, groupId, number.key);
        } catch (const remote::HttpError &e) {
            if (!isNotFound(e))
                throw;
            break;  // moved or gone: the group's listing decides
        }
        if (const auto found = lookAround(p, group, number))
            return *found;
        if (p.hasRange && wanted >= p.first && wanted <= p.last)
            throw notFound(p.meeting.name + " holds " + rangeText(p) + " but lists no " + text);
        break;
    }

    say("Looking for the meetings of " + nick + " (" + groupId + ")");
    std::vector<remote::ListingEntry> entries;
    try {
        entries = list(group);
    } catch (const remote::HttpError &e) {
        if (!isNotFound(e))
            throw;
        throw SearchError("No folder of " + nick + " where the archive keeps it: looked in " + groupId);
    }
    const std::vector<Meeting> meetings = meetingsOf(entries, number.key);
    if (meetings.empty())
        throw SearchError("No meeting folders of " + nick + " in " + groupId);

    std::vector<Probe> probes(meetings.size());
    for (std::size_t i = 0; i < meetings.size(); ++i) {
        probes[i].meeting = meetings[i];
        for (const DocsRange &r : known) {
            if (r.meeting != meetings[i].folder)
                continue;
            probes[i].docs = r.docs;
            probes[i].hasRange = true;
            probes[i].first = r.first;
            probes[i].last = r.last;
            probes[i].digits = r.digits;
            probes[i].fromStore = true;
        }
    }
    // The newest meeting's folder grows while the meeting runs: what an
    // earlier lookup saw of it is no bound for numbers after it.
    Probe &newest = probes.back();
    if (newest.fromStore && wanted > newest.last)
        newest.hasRange = false;

    long lo = 0;
    long hi = long(probes.size()) - 1;
    while (lo <= hi) {
        // A meeting of the number's year, when folder names tell years.
        long mid = lo + (hi - lo) / 2;
        long yearLo = -1, yearHi = -1;
        for (long i = lo; i <= hi; ++i)
            if (probes[i].meeting.year && *probes[i].meeting.year == number.year) {
                if (yearLo < 0)
                    yearLo = i;
                yearHi = i;
            }
        if (yearLo >= 0)
            mid = yearLo + (yearHi - yearLo) / 2;
        // Meetings without numbers in their Docs folder tell nothing: the
        // nearest one that has some stands in for them.
        long at = -1;
        for (long step = 0; at < 0 && (mid - step >= lo || mid + step <= hi); ++step) {
            for (const long i : {mid + step, mid - step}) {
                if (at >= 0 || i < lo || i > hi)
                    continue;
                Probe &p = probes[i];
                if (p.hasRange || (!p.checked && probe(p, group, groupId, number.key)))
                    at = i;
            }
        }
        if (at < 0)
            break;
        Probe &p = probes[at];
        if (wanted < p.first) {
            hi = at - 1;
        } else if (wanted > p.last) {
            lo = at + 1;
        } else {
            if (!p.entries)
                probe(p, group, groupId, number.key);
            if (p.hasRange && wanted >= p.first && wanted <= p.last) {
                if (const auto found = lookAround(p, group, number))
                    return *found;
                throw notFound(p.meeting.name + " holds " + rangeText(p) + " but lists no " + text);
            }
            // Its range was not what was kept: search again with the new one.
        }
    }
    // Between two meetings, or outside all of them.
    const Probe *before = nullptr;
    const Probe *after = nullptr;
    for (const Probe &p : probes) {
        if (!p.hasRange)
            continue;
        if (p.last < wanted)
            before = &p;
        else if (p.first > wanted && !after)
            after = &p;
    }
    if (before && after)
        throw notFound("no meeting of " + nick + " holds it (" + before->meeting.name + " ends with "
                       + numberText(number.key, before->last, before->digits) + ", " + after->meeting.name
                       + " begins with " + numberText(number.key, after->first, after->digits) + ")");
    if (before)
        throw notFound("it is past the last document of " + before->meeting.name + ", the newest meeting of " + nick
                       + " that has any (" + numberText(number.key, before->last, before->digits) + ")");
    if (after)
        throw notFound("it is before the first document of " + after->meeting.name + " ("
                       + numberText(number.key, after->first, after->digits) + ")");
    throw notFound("no meeting of " + nick + " in " + groupId + " lists any document");
}

} // namespace docsearch
