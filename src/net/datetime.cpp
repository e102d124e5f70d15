/*
 * Converts between calendar dates and epoch seconds by integer arithmetic, and parses dates of one
 * fixed pattern. Parsing moves a Reader through the text field by field and then checks the ranges
 * with valid(). The conversions check nothing themselves.
 */
#include "net/datetime.h"

#include "text/ascii.h"

#include <stdexcept>

namespace remote {

namespace {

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

// The month is tested first, because daysInMonth uses it as an index.
bool valid(const DateTime &t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month)
        && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0
        && t.second <= 59;
}

// A cursor over the text that reads the fields of a fixed pattern.
class Reader {
public:
    explicit Reader(const std::string &text) : m_s(text) {}

    // Stops after maxDigits, leaving further digits to the next step: with a maximum of 2, "123"
    // gives 12 and "3" remains. The cursor moves even on failure.
    bool number(int minDigits, int maxDigits, int &out)
    {
        size_t n = 0;
        out = 0;
        while (n < size_t(maxDigits) && m_pos + n < m_s.size()
               && text::isAsciiDigit(m_s[m_pos + n])) {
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
        while (m_pos < m_s.size() && text::isAsciiBlank(m_s[m_pos]))
            ++m_pos;
    }
    bool atEnd() const { return m_pos == m_s.size(); }

private:
    // A reference: the text must outlive the reader.
    const std::string &m_s;
    size_t m_pos = 0;
};

} // namespace

std::int64_t toEpochSeconds(const DateTime &t)
{
    // Days from the civil date (proleptic Gregorian calendar).
    const int y = t.year - (t.month <= 2 ? 1 : 0);
    // Rounds down for negative years too: -1 belongs to era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    // Years start in March here, so a leap day is the last of its year and shifts no month.
    const int mp = (t.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + t.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1 January 1970 counts as year 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080
    // - 719468 is 0.
    const std::int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime fromEpochSeconds(std::int64_t seconds)
{
    // The civil date of a day count (proleptic Gregorian calendar), the
    // inverse of toEpochSeconds: no gmtime, whose range and thread safety
    // differ between platforms.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero: second -1 becomes 86399 of the day before, 23:59:59 on 31
    // December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int doe = int(days - era * 146097);
    // Takes the leap days out before dividing: the era's last day, 146096, gives 145999 / 365,
    // year 399 and not 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    DateTime t;
    t.day = doy - (153 * mp + 2) / 5 + 1;
    t.month = mp < 10 ? mp + 3 : mp - 9;
    t.year = int(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

DateTime parseFolderDate(const std::string &text)
{
    Reader r(text);
    DateTime t;
    bool ok = r.number(4, 4, t.year) && r.literal('/') && r.number(1, 2, t.month) && r.literal('/')
        && r.number(1, 2, t.day);
    r.blanks();
    ok = ok && r.number(1, 2, t.hour) && r.literal(':') && r.number(1, 2, t.minute);
    // Trailing text is refused, and so is a day the month lacks, such as 2023/02/29.
    if (!ok || !r.atEnd() || !valid(t))
        noMatch(text, FOLDER_DATE_FORMAT);
    return t;
}

} // namespace remote
