#pragma once
// What a file is, told by its name: a document that the desktop opens, one
// that could run code and is never opened, or a kind of no interest; and
// the names that packers and file managers leave beside documents.
#include <string>

namespace dockinds {

enum class Kind {
    Document,  // office documents, PDF, RTF, OpenDocument
    Text,      // plain text, CSV, XML, JSON, ...
    Image,
    WebPage,
    Archive,   // only ZIP archives are unpacked, by the explorer itself
    Runnable,  // programs, scripts, installers, shortcuts, ...: never opened
    Unknown,
};

struct DocKind {
    Kind kind = Kind::Unknown;
    // "Word document", "text file", "image"; for a runnable kind what it
    // is, with its article: "a program", "a script".
    std::string label;

    // Handed to the desktop's default application.
    bool opens() const;
};

// The extension as Windows reads the name: the last part of a path (after
// "/" or "\"), trailing dots and blanks dropped (Windows ignores them), the
// text after its last "." in ASCII lower case. A name without "." is its
// own extension.
std::string extensionOf(const std::string &name);

// The kind of the file `name` (a name or a path) by its extension. A name
// with a ":" (a Windows stream) or a control character is Unknown whatever
// its extension.
DocKind kindOf(const std::string &name);

// Why a file of this kind is not opened: "a program could run code", "its
// kind is unknown", ...
std::string notOpenedReason(const DocKind &kind);

// What Mac and Windows file managers leave in a folder beside its files
// (any letter case): "__MACOSX", names beginning with "._", ".DS_Store",
// "Thumbs.db", "desktop.ini" and the like.
bool isSystemLitter(const std::string &name);

} // namespace dockinds
