/*
 * Reads document numbers with one shared pattern and writes them back from an ordinal.
 * readDocNumber takes a whole typed text and numberInName the start of a file name; both fill the
 * result through fromMatch and differ in what may follow the digits.
 */
#include "docsearch/docnumber.h"

#include <QRegularExpression>
#include <QString>

#include <cstdio>

namespace docsearch {

namespace {

// Key, year, running number; what may follow is left to the callers.
const QRegularExpression &numberStart()
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9])-([0-9]{2})([0-9]{4,5})"));
    return re;
}

std::optional<DocNumber> fromMatch(const QRegularExpressionMatch &m)
{
    if (!m.hasMatch())
        return std::nullopt;
    DocNumber n;
    n.key = m.captured(1).toUpper().toStdString();
    n.year = m.captured(2).toInt();
    n.number = m.captured(3).toInt();
    // toInt drops leading zeros, so the width is kept apart: "0123" is number 123 with 4 digits.
    n.digits = m.capturedLength(3);
    return n;
}

} // namespace

std::string DocNumber::text() const
{
    return numberText(key, ordinal(), digits);
}

std::string numberText(const std::string &key, long ordinal, int digits)
{
    char buffer[32];
    // Ordinal 202401234 splits into 2024, cut to 24, and 1234, padded to "01234" for 5 digits:
    // "-2401234".
    std::snprintf(buffer, sizeof buffer, "-%02ld%0*ld", ordinal / 100000 % 100, digits, ordinal % 100000);
    return key + buffer;
}

std::optional<DocNumber> readDocNumber(const std::string &text)
{
    const QString t = QString::fromStdString(text).trimmed();
    const QRegularExpressionMatch m = numberStart().match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // A sixth digit lands in the rest and is refused here.
    const QString rest = t.mid(m.capturedLength(0));
    if (!rest.isEmpty() && rest.compare(QLatin1String(".zip"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    auto n = fromMatch(m);
    n->zip = !rest.isEmpty();
    return n;
}

std::optional<DocNumber> numberInName(const std::string &name, const std::string &key)
{
    const QString t = QString::fromStdString(name);
    const QRegularExpressionMatch m = numberStart().match(t);
    auto n = fromMatch(m);
    // The key read is upper case, so `key` must be too.
    if (!n || n->key != key)
        return std::nullopt;
    // "S2-24012345" is no number of four digits followed by more.
    const int end = m.capturedLength(0);
    if (end < t.size() && t.at(end).isDigit())
        return std::nullopt;
    return n;
}

} // namespace docsearch
