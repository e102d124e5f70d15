/*
 * Turns the name of a meeting folder into a short meeting name. mnamefromfoldername tries the
 * patterns of RE_FOLDER in the order of WGS, normalises the number and the suffix that the first
 * match captured, and puts the group's NICKNAME in front. The three tables share their keys: one
 * in WGS that either map lacks makes at() throw.
 */
#include "meetings/nameutil.h"
#include "text/ascii.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace nameutil {

namespace {

// Takes pointers because an initializer_list would hold copies of the vectors themselves.
std::vector<std::string> concat(std::initializer_list<const std::vector<std::string> *> lists)
{
    std::vector<std::string> all;
    for (const auto *l : lists)
        all.insert(all.end(), l->begin(), l->end());
    return all;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Compiled once; QRegularExpression is safe to use from several threads.
const std::vector<std::pair<std::string, QRegularExpression>> &folderPatterns()
{
    // Built on the first call from WGS and RE_FOLDER, so that call must come after both are
    // initialised, not from a static initialiser that may run earlier.
    static const auto patterns = [] {
        std::vector<std::pair<std::string, QRegularExpression>> p;
        for (const auto &key : WGS)
            p.emplace_back(key, QRegularExpression(QString::fromStdString(RE_FOLDER.at(key))));
        return p;
    }();
    return patterns;
}

} // namespace

// The order here is the order in which folder names are matched.
const std::vector<std::string> WGS = concat({&SA_WGS, &CT_WGS, &RAN_WGS});

const std::map<std::string, std::string> NICKNAME = {
    {"SP", "SA"},  {"S1", "SA1"}, {"S2", "SA2"}, {"S3", "SA3"}, {"S4", "SA4"},  {"S5", "SA5"},
    {"S6", "SA6"}, {"CP", "CT"},  {"C1", "CT1"}, {"C3", "CT3"}, {"C4", "CT4"},  {"C6", "CT6"},
    {"RP", "RAN"}, {"R1", "RAN1"}, {"R2", "RAN2"}, {"R3", "RAN3"}, {"R4", "RAN4"}, {"R5", "RAN5"},
};

// In each pattern, group 1 is the number, two or three digits, and group 2 the letters from which
// the suffix is read; mnamefromfoldername relies on both. C4 passes over an "e" after the number,
// so "TSGCT4_110e-bis" still has "bis" in group 2. In RP and R1 to R4, group 2 may also hold
// dashes and underscores.
const std::map<std::string, std::string> RE_FOLDER = {
    {"SP", R"(^TSG[Ss]_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"S1", R"(^TSGS1_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"S2", R"(^TSGS2_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"S3", R"(^TSGS3_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"S4", R"(^TSGS4_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"S5", R"(^TSGS5_([0-9][0-9][0-9]?)[\-_]?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"S6", R"(^TSGS6_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"CP", R"(^TSGC_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"C1", R"(^TSGC1_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"C3", R"(^TSGC3_([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"C4", R"(^TSGCT4_([0-9][0-9][0-9]?)[eE]?\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"C6", R"(^CT6\-([0-9][0-9][0-9]?)\-?([a-zA-Z]*)[_\-]?(.+)*)"},
    {"RP", R"(^TSGR_([0-9][0-9][0-9]?)([\-_a-zA-Z]*)?)"},
    {"R1", R"(^TSGR1_([0-9][0-9][0-9]?)([\-_a-zA-Z]*)?)"},
    {"R2", R"(^TSGR2_([0-9][0-9][0-9]?)([\-_a-zA-Z]*)?)"},
    {"R3", R"(^TSGR3_([0-9][0-9][0-9]?)([\-_a-zA-Z]*)?)"},
    {"R4", R"(^TSGR4_([0-9][0-9][0-9]?)([\-_a-zA-Z]*)?)"},
    {"R5", R"(^TSGR5_([0-9][0-9][0-9]?)([a-zA-Z]*)[\-_](.+)*)"},
};

// "TSGR1_086-bis" matches R1 with "086" and "-bis", which become "86" and "b": "RAN1#86b". A name
// that no pattern matches gives nullopt.
std::optional<std::string> mnamefromfoldername(const std::string &name)
{
    const QString text = QString::fromStdString(name);
    for (const auto &[key, re] : folderPatterns()) {
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            continue;
        const std::string number = remove_prepending_zero(m.captured(1).toStdString());
        std::string suffix = m.captured(2).toStdString();
        suffix.erase(std::remove_if(suffix.begin(), suffix.end(), [](char c) { return c == '_' || c == '-'; }),
                     suffix.end());
        // The bis test comes first, so a suffix with marks of both kinds gets "b". Letters that
        // are neither are dropped: "TSGS2_150E" gives "SA2#150".
        if (isBisMeeting(suffix))
            suffix = "b";
        else if (isAdhocMeeting(suffix))
            suffix = "ah";
        else
            suffix.clear();
        return NICKNAME.at(key) + "#" + number + suffix;
    }
    return std::nullopt;
}

// A whole number (surrounding blanks and a sign allowed) written back in
// decimal; any other text unchanged.
std::string remove_prepending_zero(const std::string &mnumber)
{
    const auto first = mnumber.find_first_not_of(" \t\n\r\f\v");
    // Past this check the trimmed text has at least one character, which t[0] below needs.
    if (first == std::string::npos)
        return mnumber;
    const auto last = mnumber.find_last_not_of(" \t\n\r\f\v");
    std::string t = mnumber.substr(first, last - first + 1);
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.erase(0, 1);
    }
    // Catches a lone sign as well; the text goes back with its blanks and sign as they came.
    if (t.empty() || !std::all_of(t.begin(), t.end(), text::isAsciiDigit))
        return mnumber;
    // Keeps the last digit even if all are zeros: "007" becomes "7" and "000" becomes "0".
    t.erase(0, std::min(t.find_first_not_of('0'), t.size() - 1));
    // Zero loses its minus sign: "-00" gives "0".
    return (negative && t != "0" ? "-" : "") + t;
}

// The search respects case, but a single "b" or "B" anywhere is enough, so "Bis" counts too.
bool isBisMeeting(const std::string &suffix)
{
    for (const char *mark : {"bis", "BIS", "B", "b"})
        if (contains(suffix, mark))
            return true;
    return false;
}

// Letter case does not matter, and one "a" anywhere is enough.
bool isAdhocMeeting(const std::string &suffix)
{
    std::string s = text::asciiLower(suffix);
    const auto first = s.find_first_not_of("-_");
    // A suffix that is empty or only dashes and underscores becomes empty here and matches no
    // mark.
    s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of("-_") - first + 1);
    for (const char *mark : {"ah", "a", "adhoc"})
        if (contains(s, mark))
            return true;
    return false;
}

} // namespace nameutil
