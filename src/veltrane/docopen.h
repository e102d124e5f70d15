#pragma once
// Documents handed to the desktop by their kind, and the status text that
// says what was opened, what was not and why.
#include <string>
#include <vector>

namespace docopen {

// What an open (of a file, of an archive's entries, of several selected
// rows) handed to the desktop, and what it left alone.
struct OpenOutcome {
    struct Document {
        std::string name;
        std::string kind;  // "Word document"
    };
    struct NotOpened {
        std::string name;
        std::string reason;  // "a program could run code"
    };
    struct Folder {
        std::string name;  // its last part
        std::string note;  // "3 entries", or empty
    };
    std::vector<Document> opened;
    std::vector<NotOpened> notOpened;
    std::vector<Folder> folders;          // shown in the file manager
    std::vector<std::string> failures;    // whole texts of what failed
    std::vector<std::string> leftOut;     // selected files past the bound
    int bound = 0;                        // how many open at once
    std::vector<std::string> notEntered;  // folders selected along with files
    std::vector<std::string> notes;       // said last: where a copy went instead

    // Appends what `other` holds; its bound wins when set.
    void add(const OpenOutcome &other);
};

// One line for the status bar: "Opened S2-2400001.docx (Word document)",
// "setup.exe was not opened: a program could run code; the folder Docs is
// shown", ...; the parts in the order of the fields, joined by "; ".
std::string outcomeText(const OpenOutcome &outcome);

// Opens the local file `file` by its kind: a document, text, image or web
// page with the desktop's default application; any other file is not
// opened, its folder is shown instead. An open that the desktop cannot
// carry out raises remote::DesktopError.
OpenOutcome openFile(const std::string &file);

// Shows `folder` in the file manager and notes it in `outcome`.
void showFolder(const std::string &folder, const std::string &note, OpenOutcome &outcome);

} // namespace docopen
