/*
 * Turns the listing of a group's folder into a sorted list of meetings. A directory that matches
 * the group's own pattern is given a meeting name, which is split into a number and a rank, while
 * the year is read from the folder name. Entries that give no number are dropped, and an unknown
 * key gives an empty list.
 */
#include "docsearch/meetings.h"

#include "meetings/nameutil.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace docsearch {

namespace {

// "SA2#165b": the number and the mark after it.
bool readName(const std::string &name, int &number, int &rank)
{
    const std::size_t hash = name.find('#');
    if (hash == std::string::npos)
        return false;
    std::size_t i = hash + 1;
    number = 0;
    bool digits = false;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        number = number * 10 + (name[i] - '0');
        digits = true;
    }
    // All that follows the digits is the mark, and one that is neither "b" nor "ah" ranks as
    // plain. "SA2#165b" gives 165 and 2, so order() is 662, still below the 664 of meeting 166.
    const std::string mark = name.substr(i);
    rank = mark == "b" ? 2 : mark == "ah" ? 1 : 0;
    return digits;
}

std::optional<int> yearOf(const std::string &folder)
{
    // The guards on both sides refuse a match inside a longer run of digits. "2024-10" gives 24;
    // "2024-13" gives none.
    static const QRegularExpression re(QStringLiteral("(?:^|[^0-9])(?:19|20)([0-9]{2})-(?:0[1-9]|1[0-2])(?:$|[^0-9])"));
    const QRegularExpressionMatch m = re.match(QString::fromStdString(folder));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

} // namespace

std::vector<Meeting> meetingsOf(const std::vector<remote::ListingEntry> &entries, const std::string &key)
{
    const auto pattern = nameutil::RE_FOLDER.find(key);
    if (pattern == nameutil::RE_FOLDER.end())
        return {};
    const QRegularExpression own(QString::fromStdString(pattern->second));
    std::vector<Meeting> meetings;
    for (const auto &e : entries) {
        if (!e.isDir() || !own.match(QString::fromStdString(e.name)).hasMatch())
            continue;
        const auto name = nameutil::mnamefromfoldername(e.name);
        Meeting m;
        // A folder of this group always has a name; the other patterns
        // come first and could claim it, but none of them does today.
        if (!name || !readName(*name, m.number, m.rank))
            continue;
        m.folder = e.name;
        m.name = *name;
        m.year = yearOf(e.name);
        meetings.push_back(std::move(m));
    }
    // The folder name settles equal orders, so the result does not depend on the listing's order.
    std::sort(meetings.begin(), meetings.end(), [](const Meeting &a, const Meeting &b) {
        return a.order() != b.order() ? a.order() < b.order() : a.folder < b.folder;
    });
    return meetings;
}

} // namespace docsearch
