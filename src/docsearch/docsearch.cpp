#include "docsearch/docsearch.h"

#include "docsearch/groupfolders.h"
#include "docsearch/meetings.h"
#include "meetings/nameutil.h"
#include "net/httperror.h"
#include "text/textutil.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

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

struct Span {
    long first = 0;
    long last = 0;
    int digits = 5;  // of the first number read
};

// The lowest and highest numbers of group `key` that the files of
// `entries` are named with; none when no file is.
std::optional<Span> numbersIn(const std::vector<remote::ListingEntry> &entries, const std::string &key)
{
    std::optional<Span> span;
    for (const auto &entry : entries) {
        if (entry.isDir())
            continue;
        const auto n = numberInName(entry.name, key);
        if (!n)
            continue;
        const long o = n->ordinal();
        if (!span)
            span = Span{o, o, n->digits};
        span->first = std::min(span->first, o);
        span->last = std::max(span->last, o);
    }
    return span;
}

// The meeting of a kept range.
Meeting meetingOf(const DocsRange &r)
{
    Meeting m;
    m.folder = r.meeting;
    m.name = r.name;
    m.number = int(r.order / 4);
    m.rank = int(r.order % 4);
    return m;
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
    const auto span = numbersIn(*p.entries, key);
    p.hasRange = bool(span);
    if (span) {
        p.first = span->first;
        p.last = span->last;
        p.digits = span->digits;
    }
    p.fromStore = false;
    if (p.hasRange)
        m_store.put(groupId, DocsRange{p.docs, p.meeting.folder, p.meeting.name, p.meeting.order(), p.first, p.last,
                                       p.digits, now()});
    return p.hasRange;
}

// Keeps what the side folder `side.docs` of `side.meeting` lists now in
// place of what it listed before; forgets it when it lists no numbers.
void DocumentSearch::keepSide(const std::string &groupId, DocsRange side,
                              const std::vector<remote::ListingEntry> &entries, const std::string &key)
{
    const auto span = numbersIn(entries, key);
    if (!span) {
        m_store.forget(groupId, side.docs, Held::Side);
        return;
    }
    side.first = span->first;
    side.last = span->last;
    side.digits = span->digits;
    side.listed = now();
    m_store.put(groupId, side, Held::Side);
}

// A side folder kept from an earlier lookup, listed alone: the one whose
// numbers held this one, else, for a number past every number kept, the
// one of the newest meeting known whose numbers went on past its Docs
// folder (a meeting under way). A miss costs that listing, and the search
// goes on as without it; a side folder is never taken as a bound of what
// a meeting holds.
std::optional<Found> DocumentSearch::lookInKeptSide(const std::string &groupId, const std::vector<DocsRange> &known,
                                                    const DocNumber &number)
{
    const long wanted = number.ordinal();
    const std::vector<DocsRange> sides = m_store.ranges(groupId, Held::Side);
    const DocsRange *side = nullptr;
    for (const DocsRange &r : sides)
        if (!side && wanted >= r.first && wanted <= r.last)
            side = &r;
    if (!side) {
        long newest = -1;
        long highest = -1;
        for (const auto *kept : {&known, &sides})
            for (const DocsRange &r : *kept) {
                newest = std::max(newest, r.order);
                highest = std::max(highest, r.last);
            }
        const auto docsLast = [&](const DocsRange &r) {
            for (const DocsRange &d : known)
                if (d.meeting == r.meeting)
                    return d.last;
            return -1L;
        };
        // Numbers run on within a year: a new year's are a new meeting's.
        const auto yearOf = [](long ordinal) { return ordinal / 100000; };
        if (wanted > highest)
            for (const DocsRange &r : sides)
                if (r.order == newest && yearOf(r.last) == yearOf(wanted) && r.last > docsLast(r)
                    && (!side || r.last > side->last))
                    side = &r;
    }
    if (!side)
        return std::nullopt;
    say("Looking in " + side->name + " (" + m_base + side->docs + ")");
    std::vector<remote::ListingEntry> entries;
    try {
        entries = list(side->docs);
    } catch (const remote::HttpError &e) {
        if (!isNotFound(e))
            throw;
        m_store.forget(groupId, side->docs, Held::Side);
        return std::nullopt;
    }
    keepSide(groupId, *side, entries, number.key);
    if (const auto name = documentEntry(entries, number))
        return Found{side->docs, std::move(entries), *name, side->name};
    return std::nullopt;
}

// The document in the meeting's Docs listing, else in its side folders;
// the side folder that holds it is kept.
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
        if (const auto name = documentEntry(entries, number)) {
            keepSide(m_base + group,
                     DocsRange{folders[i], p.meeting.folder, p.meeting.name, p.meeting.order(), 0, 0, 5, 0}, entries,
                     number.key);
            return Found{folders[i], std::move(entries), *name, p.meeting.name};
        }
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
        p.meeting = meetingOf(r);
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
    // None does: a side folder where numbers near it were found.
    if (const auto found = lookInKeptSide(groupId, known, number))
        return *found;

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
    // Between two meetings, or outside all of them: the meetings with the
    // numbers next to it (and those between them that have none), or the
    // newest ones when it is past them all, may hold it in their side
    // folders, a meeting under way in its Inbox. A few of them, not all.
    const auto aroundIt = [&] {
        long before = -1, after = -1;
        for (long i = 0; i < long(probes.size()); ++i) {
            if (!probes[i].hasRange)
                continue;
            if (probes[i].last < wanted)
                before = i;
            else if (probes[i].first > wanted && after < 0)
                after = i;
        }
        return std::make_pair(before, after);
    };
    const auto [beforeAt, afterAt] = aroundIt();
    const long newestAt = long(probes.size()) - 1;
    const long from = beforeAt >= 0 ? beforeAt : afterAt >= 0 ? afterAt : newestAt;
    const long to = afterAt >= 0 ? afterAt : newestAt;
    std::vector<long> around;
    for (long i = from; i <= to && around.size() + 1 < MAX_MEETINGS_AROUND; ++i)
        around.push_back(i);
    if (around.back() != to)
        around.push_back(to);
    for (const long i : around) {
        Probe &p = probes[i];
        // A range kept from an earlier lookup is read again: the search
        // above passed it by without a listing.
        if (!p.checked)
            probe(p, group, groupId, number.key);
        if (const auto found = lookAround(p, group, number))
            return *found;
        if (p.hasRange && wanted >= p.first && wanted <= p.last)
            throw notFound(p.meeting.name + " holds " + rangeText(p) + " but lists no " + text);
    }

    const auto [b, a] = aroundIt();
    const Probe *before = b >= 0 ? &probes[b] : nullptr;
    const Probe *after = a >= 0 ? &probes[a] : nullptr;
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
