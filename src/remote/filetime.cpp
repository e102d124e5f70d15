/*
 * Turns two kinds of date text into UTC calendar fields and those into epoch seconds, which are
 * then set as the times of a local file or folder. Each parser walks the text once with a cursor,
 * joins its steps in a flag that stays false after the first mismatch, and accepts only if the
 * text is used up and the fields form a real date. Parsing finishes before the path is touched, so
 * bad text throws std::invalid_argument and leaves the times alone.
 */
#include "remote/filetime.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <array>
#include <cctype>
#include <stdexcept>

namespace remote {

namespace {

// Used only in the error text; the accepted syntax is set by the Reader calls in the parsers.
const char *const HTTP_DATE_FORMAT = "%a, %d %b %Y %H:%M:%S %Z";
const char *const FOLDER_DATE_FORMAT = "%Y/%m/%d %H:%M";

[[noreturn]] void noMatch(const std::string &text, const char *format)
{
    throw std::invalid_argument("time data '" + text + "' does not match format '" + format + "'");
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// The month is tested first because daysInMonth indexes its table with it. A second of 60 is
// refused, and the year is not limited.
bool valid(const DateTime &t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month)
        && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0
        && t.second <= 59;
}

// A cursor over the text that reads the fields of a fixed pattern.
class Reader {
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit Reader(const std::string &text) : m_s(text) {}

    // Takes at most maxDigits; a further digit stays for the next step, which then fails on it.
    // The cursor is not put back on failure.
    bool number(int minDigits, int maxDigits, int &out)
    {
        size_t n = 0;
        out = 0;
        while (n < size_t(maxDigits) && m_pos + n < m_s.size()
               && std::isdigit(static_cast<unsigned char>(m_s[m_pos + n]))) {
            out = out * 10 + (m_s[m_pos + n] - '0');
            ++n;
        }
        m_pos += n;
        return n >= size_t(minDigits);
    }
    bool literal(char c)
    {
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // A blank in the pattern matches any run of white space, as strptime does.
    void blanks()
    {
        while (m_pos < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_pos])))
            ++m_pos;
    }
    // One of `names` in any letter case; gives its index.
    template <size_t N>
    bool name(const std::array<const char *, N> &names, int &index)
    {
        // The whole run of letters is taken, so "Sunday" does not match "sun". The table entries
        // must be lower case.
        std::string word;
        while (m_pos < m_s.size() && std::isalpha(static_cast<unsigned char>(m_s[m_pos])))
            word += char(std::tolower(static_cast<unsigned char>(m_s[m_pos++])));
        for (size_t i = 0; i < N; ++i)
            if (word == names[i]) {
                index = int(i);
                return true;
            }
        return false;
    }
    bool atEnd() const { return m_pos == m_s.size(); }

private:
    const std::string &m_s;
    size_t m_pos = 0;
};

} // namespace

std::int64_t toEpochSeconds(const DateTime &t)
{
    // Days from the civil date (proleptic Gregorian calendar).
    const int y = t.year - (t.month <= 2 ? 1 : 0);
    // Rounds down for negative years too: January of year 0 gives y = -1, era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    // Counting months from March puts the leap day last in the year, so no later month shifts.
    const int mp = (t.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + t.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 30 April 2023: era 5, yoe 23, mp 1, doy 31 + 29 = 60, doe 8460, so 730485 + 8460 - 719468 =
    // 19477 days.
    const std::int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime parseHttpDate(const std::string &text)
{
    static const std::array<const char *, 7> DAYS = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    static const std::array<const char *, 12> MONTHS = {"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    static const std::array<const char *, 2> ZONES = {"gmt", "utc"};
    Reader r(text);
    DateTime t;
    int index = 0;
    r.blanks();
    // The weekday must be a known name but is not compared with the date.
    bool ok = r.name(DAYS, index) && r.literal(',');
    r.blanks();
    ok = ok && r.number(1, 2, t.day);
    r.blanks();
    ok = ok && r.name(MONTHS, index);
    // Also runs after a mismatch, when index may be stale; ok is false then and the result is
    // dropped.
    t.month = index + 1;
    r.blanks();
    ok = ok && r.number(4, 4, t.year);
    r.blanks();
    ok = ok && r.number(1, 2, t.hour) && r.literal(':') && r.number(1, 2, t.minute) && r.literal(':')
        && r.number(1, 2, t.second);
    r.blanks();
    ok = ok && r.name(ZONES, index);
    r.blanks();
    if (!ok || !r.atEnd() || !valid(t))
        noMatch(text, HTTP_DATE_FORMAT);
    return t;
}

DateTime parseFolderDate(const std::string &text)
{
    // Unlike the HTTP form, white space at either end is a mismatch.
    Reader r(text);
    DateTime t;
    bool ok = r.number(4, 4, t.year) && r.literal('/') && r.number(1, 2, t.month) && r.literal('/')
        && r.number(1, 2, t.day);
    r.blanks();
    ok = ok && r.number(1, 2, t.hour) && r.literal(':') && r.number(1, 2, t.minute);
    if (!ok || !r.atEnd() || !valid(t))
        noMatch(text, FOLDER_DATE_FORMAT);
    return t;
}

void updatemtime(const std::string &path, const DateTime &t)
{
    platform::setFileTimes(platform::localPath(path), toEpochSeconds(t));
}

void updatefiletime(const std::string &localfile, const std::string &lastModified)
{
    updatemtime(localfile, parseHttpDate(lastModified));
}

void updatefoldertime(const std::string &localfolder, const std::string &date)
{
    updatemtime(localfolder, parseFolderDate(date));
}

} // namespace remote
