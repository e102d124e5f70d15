#pragma once
#include <QIcon>

#include <initializer_list>
#include <string>

// Generated image modules keep their base64 text in short pieces (some
// compilers limit the length of one string literal).
std::string joinPieces(std::initializer_list<const char *> pieces);

// Decodes a base64 ICO file and returns it as a window icon.
QIcon iconFromBase64Ico(const std::string &base64);
