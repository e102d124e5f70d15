/*
 * Turns listing texts into keys that plain comparison puts in order. Each function reads its text
 * once from left to right and keeps no state between calls. The two numeric keys are -1 for text
 * they cannot read, which sorts before every readable value because those are never negative.
 */
#include "veltrane/sortkeys.h"

#include <QVector>

#include <cmath>

namespace sortkeys {

namespace {

// Marks a number in a key; below every printable character.
constexpr ushort NUMBER_MARK = 1;

} // namespace

QString naturalKey(const QString &name)
{
    const QString folded = name.toCaseFolded();
    const int n = folded.size();
    QString key;
    key.reserve(n + 8);
    for (int i = 0; i < n;) {
        if (!folded.at(i).isDigit()) {
            key += folded.at(i++);
            continue;
        }
        int end = i;
        while (end < n && folded.at(end).isDigit())
            ++end;
        // Leading zeros do not count; "0" itself stays one digit.
        int start = i;
        while (start < end - 1 && folded.at(start).digitValue() == 0)
            ++start;
        // The mark, then the digit count, then the digits: a longer number
        // is the larger one, equal lengths compare digit by digit.
        key += QChar(NUMBER_MARK);
        // "doc2" gets count 1 and "doc10" count 2, so the count decides before the digits are
        // compared. "007" and "7" give the same key.
        key += QChar(ushort(std::min(end - start, 0xffff)));
        for (int d = start; d < end; ++d)
            key += QChar(ushort('0' + folded.at(d).digitValue()));
        i = end;
    }
    return key;
}

qint64 dateKey(const QString &date)
{
    QVector<int> parts;
    int firstDigits = 0;
    for (int i = 0; i < date.size() && parts.size() < 6;) {
        if (!date.at(i).isDigit()) {
            ++i;
            continue;
        }
        qint64 value = 0;
        int digits = 0;
        // The cap prevents overflow in a long run of digits, while the loop still consumes the
        // whole run as one part.
        for (; i < date.size() && date.at(i).isDigit(); ++i, ++digits)
            value = std::min<qint64>(value * 10 + date.at(i).digitValue(), 99999);
        if (parts.isEmpty())
            firstDigits = digits;
        parts << int(value);
    }
    if (parts.size() < 3 || firstDigits != 4)
        return -1;
    // Missing time parts become 0, so a bare date sorts as midnight of that day.
    parts.resize(6);
    qint64 key = parts[0];
    // Each part takes two decimal digits: "2024/03/05 14:07" gives 20240305140700. The limit of 99
    // keeps a part from spilling into the one before it. Keys order by time, but their differences
    // are not durations.
    for (int i = 1; i < 6; ++i)
        key = key * 100 + std::min(parts[i], 99);
    return key;
}

qint64 sizeBytes(const QString &size)
{
    const QString text = size.trimmed();
    int i = 0;
    double value = 0;
    bool any = false;
    for (; i < text.size() && text.at(i).isDigit(); ++i, any = true)
        value = value * 10 + text.at(i).digitValue();
    // For "1,5 KB" the value goes from 1 to 1.5 here, and the unit then makes it 1536.
    if (i < text.size() && (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('.'))) {
        double scale = 0.1;
        for (++i; i < text.size() && text.at(i).isDigit(); ++i, any = true, scale /= 10)
            value += text.at(i).digitValue() * scale;
    }
    if (!any)
        return -1;
    const QString unit = text.mid(i).trimmed().toUpper();
    double factor = 1;
    if (unit.startsWith(QLatin1Char('K')))
        factor = 1024.0;
    else if (unit.startsWith(QLatin1Char('M')))
        factor = 1024.0 * 1024;
    else if (unit.startsWith(QLatin1Char('G')))
        factor = 1024.0 * 1024 * 1024;
    else if (unit.startsWith(QLatin1Char('T')))
        factor = 1024.0 * 1024 * 1024 * 1024;
    // 9e18 lies just below the largest qint64, so the rounding cannot overflow.
    return qint64(std::llround(std::min(value * factor, 9e18)));
}

} // namespace sortkeys
