/*
 * Judges, splits and converts the texts of the address field. check_url tests the whole text
 * against URL_PATTERN, while urlparse takes a text apart without such a test. decodePath turns
 * pasted escapes into bytes, and addressPath goes the other way for display. The regular
 * expressions are static: built on first use, then kept.
 */
#include "veltrane/urlcheck.h"

#include "text/urlencode.h"
#include "text/ascii.h"

#include <QRegularExpression>
#include <QString>
#include <QTextCodec>

#include <optional>

namespace urlcheck {

namespace {

bool isSchemeChar(char c)
{
    return text::isAsciiAlnum(c) || c == '+' || c == '-' || c == '.';
}

// Takes the scheme and its colon off the front of `rest` and returns the scheme in lower case.
// Without a valid scheme `rest` stays untouched: "a/b:c" fails at the "/", "1a:x" at its first
// character, ":x" because nothing precedes the colon.
std::optional<std::string> splitScheme(std::string &rest)
{
    const auto colon = rest.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    if (!text::isAsciiAlpha(rest[0]))
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeChar(rest[i]))
            return std::nullopt;
    const std::string scheme = text::asciiLower(rest.substr(0, colon));
    rest.erase(0, colon + 1);
    return scheme;
}

// Cuts `text` at the first of `marks`, dropping that part.
void cutAt(std::string &text, const char *marks)
{
    const auto at = text.find_first_of(marks);
    if (at != std::string::npos)
        text.erase(at);
}

} // namespace

bool check_url(const std::string &text)
{
    static const QRegularExpression re(QString::fromStdString(URL_PATTERN),
                                       QRegularExpression::UseUnicodePropertiesOption);
    const QString t = QString::fromStdString(text);
    const QRegularExpressionMatch m = re.match(t);
    // "$" also matches before a final line break; the whole text must match.
    return m.hasMatch() && m.capturedLength(0) == t.size();
}

UrlParts urlparse(const std::string &text)
{
    std::string rest = text;
    const std::optional<std::string> scheme = splitScheme(rest);
    // The prefixed text has a valid scheme, so the function calls itself once at most.
    if (!scheme)
        return urlparse("http://" + text);
    std::string authority;
    if (rest.compare(0, 2, "//") == 0) {
        const auto end = rest.find_first_of("/?#", 2);
        authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest.erase(0, end == std::string::npos ? rest.size() : end);
    }
    cutAt(rest, "#");
    cutAt(rest, "?");
    // Parameters begin at a ";" in the last path segment.
    const auto lastSlash = rest.rfind('/');
    const auto semicolon = rest.find(';', lastSlash == std::string::npos ? 0 : lastSlash);
    if (semicolon != std::string::npos)
        rest.erase(semicolon);
    return {*scheme + "://" + authority, rest};
}

std::string decodePath(const std::string &path)
{
    const std::string bytes = remote::percent_decode(path);
    QTextCodec::ConverterState state;
    // MIB 106 is UTF-8. The converted text is thrown away; only the count of invalid sequences
    // matters, so "%FF" comes back as it was typed.
    QTextCodec::codecForMib(106)->toUnicode(bytes.data(), int(bytes.size()), &state);
    return state.invalidChars > 0 ? path : bytes;
}

std::string addressPath(const std::string &path)
{
    static const QRegularExpression pathChar(QStringLiteral("^%1$").arg(QString::fromStdString(PATH_CHARS)),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const QString text = QString::fromStdString(path);
    std::string shown;
    shown.reserve(path.size());
    for (int i = 0; i < text.size();) {
        // QString holds UTF-16, where a character beyond U+FFFF takes two units; they must stay
        // together to give its UTF-8 bytes.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, length);
        i += length;
        const QByteArray bytes = c.toUtf8();
        // "%" would read as an escape, "#" and "?" would end the path; a
        // blank would end the link where the text is pasted (a mail), and
        // browsers show it escaped too.
        const bool literal = c != QLatin1String("%") && c != QLatin1String("?") && c != QLatin1String(" ")
            && pathChar.match(c).hasMatch();
        if (literal) {
            shown.append(bytes.constData(), size_t(bytes.size()));
            continue;
        }
        for (const char b : bytes)
            remote::percent_escape(shown, static_cast<unsigned char>(b));
    }
    return shown;
}

std::optional<std::string> lastName(const std::string &path)
{
    const auto slash = path.rfind('/');
    // "/a/b.zip" gives "b.zip"; "/a/" and a bare "b.zip" without a slash give none.
    if (path.empty() || path.back() == '/' || slash == std::string::npos)
        return std::nullopt;
    return path.substr(slash + 1);
}

bool hasDocumentExtension(const std::string &name)
{
    // One letter, then up to five letters or digits: ".docx" fits, ".download" is too long.
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z][A-Za-z0-9]{0,5}$"));
    return extension.match(QString::fromStdString(name)).hasMatch();
}

} // namespace urlcheck
