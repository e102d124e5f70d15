#pragma once
// UTF-8 text as the web reads it: white space, validity, the windows-1252
// bytes that pages without a valid UTF-8 body are written in.
#include <QString>

#include <string>
#include <string_view>

namespace remote {

// Without Unicode white space (the no-break space included) at both ends.
// U+FEFF is not white space and stays. Text that is not UTF-8 is returned
// as it is.
std::string trimUnicodeSpace(std::string_view text);

// Overlong forms, surrogates and a sequence cut at the end are not valid.
bool isValidUtf8(std::string_view bytes);

// windows-1252 bytes as UTF-8 (the 0x80-0x9F bytes as browsers read them).
std::string windows1252ToUtf8(std::string_view bytes);

// The UTF-8 text as a QString, every character kept: unlike
// QString::fromStdString, a leading U+FEFF is part of the text, not a
// byte-order mark to drop (names may begin with it).
QString textOfUtf8(const std::string &utf8);

} // namespace remote
