#pragma once
#include <string>

namespace remote {

// Appends "%" and the byte's two hexadecimal digits (upper case).
void percent_escape(std::string &out, unsigned char byte);

// Percent-encodes every byte of the UTF-8 text except ASCII letters, digits
// and "_.-~/".
std::string percent_encode(const std::string &path);

// Each "%" and two hexadecimal digits as the byte they stand for; a "%"
// without two digits after it stays as it is. The bytes need not be UTF-8.
std::string percent_decode(const std::string &text);

} // namespace remote
