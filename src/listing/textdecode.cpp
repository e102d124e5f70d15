#include "listing/listing.h"
#include "text/textutil.h"
#include "listing/utf8.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QTextCodec>

#include <algorithm>
#include <set>

namespace remote {

namespace {

// How far into the page a <meta> charset is looked for.
constexpr int META_SCAN_BYTES = 4096;

// Labels that browsers read as windows-1252: Latin-1 and ASCII pages are
// written in it in practice, and the bytes 0x80-0x9F then mean € and
// typographic quotes, not control characters.
const std::set<std::string> WINDOWS_1252_LABELS = {
    "ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
    "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
    "x-cp1252",
};
const std::set<std::string> UTF8_LABELS = {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8",
                                           "utf8", "x-unicode20utf8"};

std::string charsetOf(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    return m.hasMatch() ? lower(m.captured(1).toStdString()) : std::string();
}

// The charset of the Content-Type header, else that of a <meta> near the top.
std::string labelOf(const std::string &body, const std::string &contentType)
{
    std::string label = charsetOf(QString::fromStdString(contentType));
    if (label.empty()) {
        const QString head = QString::fromLatin1(body.data(), int(std::min<size_t>(body.size(), META_SCAN_BYTES)));
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = meta.match(head);
        if (m.hasMatch())
            label = charsetOf(m.captured(0));
    }
    return label;
}

bool startsWith(const std::string &s, const char *prefix, size_t n)
{
    return s.size() >= n && s.compare(0, n, prefix, n) == 0;
}

std::string withCodec(QTextCodec *codec, const char *data, size_t size)
{
    return codec->toUnicode(data, int(size)).toStdString();
}

} // namespace

std::string decode_body(std::string body, const std::string &contentType)
{
    // A byte-order mark outranks any label, as in browsers.
    if (startsWith(body, "\xEF\xBB\xBF", 3))
        return body.erase(0, 3);
    if (startsWith(body, "\xFE\xFF", 2) || startsWith(body, "\xFF\xFE", 2))
        return withCodec(QTextCodec::codecForMib(1015 /* UTF-16 */), body.data(), body.size());

    const std::string label = labelOf(body, contentType);
    if (UTF8_LABELS.count(label))
        return body;
    if (WINDOWS_1252_LABELS.count(label))
        return windows1252ToUtf8(body);
    if (!label.empty())
        if (QTextCodec *codec = QTextCodec::codecForName(QByteArray::fromStdString(label)))
            return codec->mibEnum() == 106 ? body : withCodec(codec, body.data(), body.size());
    // No (known) label: UTF-8 when the bytes are valid UTF-8, else the
    // legacy encoding of the western web. Decoding invalid bytes as U+FFFD
    // would give names that can never be asked for again.
    if (isValidUtf8(body))
        return body;
    return windows1252ToUtf8(body);
}

} // namespace remote
