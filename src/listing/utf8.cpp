#include "listing/utf8.h"

#include <QByteArray>
#include <QTextCodec>

#include <optional>

namespace remote {

namespace {

// Looked up once: the look-up takes a lock, and cells are trimmed by the
// ten thousand.
QTextCodec *utf8Codec()
{
    static QTextCodec *const codec = QTextCodec::codecForMib(106);
    return codec;
}

// The text, or nothing when it is not valid UTF-8.
std::optional<QString> decodedUtf8(std::string_view bytes)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = utf8Codec()->toUnicode(bytes.data(), int(bytes.size()), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return std::nullopt;
    return text;
}

} // namespace

std::string trimUnicodeSpace(std::string_view text)
{
    // Most cells begin and end with a visible ASCII character: nothing to
    // trim, and no need to decode.
    const auto visible = [](char c) { return c > 0x20 && c < 0x7F; };
    if (text.empty() || (visible(text.front()) && visible(text.back())))
        return std::string(text);
    // Qt's decoder would replace such bytes (and may swallow a character
    // after them), so they are kept as they are, untrimmed.
    const auto decoded = decodedUtf8(text);
    if (!decoded)
        return std::string(text);
    return decoded->trimmed().toUtf8().toStdString();
}

bool isValidUtf8(std::string_view bytes)
{
    // Qt counts overlong forms, surrogates and code points past U+10FFFF as
    // invalid; a sequence cut at the end is left over, not counted.
    return decodedUtf8(bytes).has_value();
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    static QTextCodec *const codec = QTextCodec::codecForName("windows-1252");
    QString text = codec->toUnicode(bytes.data(), int(bytes.size()));
    // Browsers read the five bytes that windows-1252 leaves undefined as the
    // C1 controls of the same number; Qt without ICU makes them U+FFFD. The
    // codec gives one character per byte, so the positions match.
    for (int i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[size_t(i)]);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            text[i] = QChar(ushort(b));
    }
    return text.toUtf8().toStdString();
}

QString textOfUtf8(const std::string &utf8)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return utf8Codec()->toUnicode(utf8.data(), int(utf8.size()), &state);
}

} // namespace remote
