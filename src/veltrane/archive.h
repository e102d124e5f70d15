#pragma once
// Documents and web pages told apart by name, ZIP archives unpacked beside
// themselves and their documents (or their folder) opened on the desktop.
#include "platform/system.h"
#include "veltrane/docopen.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace archive {

using MessageCallback = std::function<void(const std::string &)>;

// An archive that cannot be read or extracted; the text names the archive.
// `file` is the archive whose reading failed (an inner archive's own path
// when the failure is in one), empty when the archive is not at fault (a
// folder that cannot be written, a name that is no pattern).
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string &what, std::string file = {})
        : std::runtime_error(what), file(std::move(file))
    {
    }
    std::string file;
};

// The most entries an unpacked archive may have for its documents to be
// opened one by one.
inline constexpr int MAX_OPENTDOCNUM = 2;

inline constexpr bool WINDOWS_PATHS = platform::IS_WINDOWS;

// A document that the desktop's application opens: office documents, PDF,
// text, images (dockinds, any letter case); never a file that could run code.
bool fileext(const std::string &path);
// A web page: htm, html (any letter case).
bool isHtml(const std::string &path);

// Where the archive's entries are unpacked: its path without its final
// ".zip" (any letter case), beside it; for a copy whose record names
// another folder beside it (see unzip), that folder.
std::string extractionFolder(const std::string &filename);
// The archive's file name without its final ".zip".
std::string extractionBaseName(const std::string &filename);

// An entry's path made relative and inside the target: leading separators and
// empty, "." and ".." parts dropped. `windowsRules` adds "\" as separator,
// drops drive and share prefixes, turns :<>|"?* into "_" and trims trailing
// dots of every part. Empty when nothing is left.
std::string safeEntryPath(const std::string &entry, bool windowsRules = WINDOWS_PATHS);

// An entry that the extraction did not write, and why: a name that the local
// system does not take, one that clashes with an earlier entry (the same
// path, in any letter case on Windows; a file where a folder goes, or the
// other way round), or a write that failed. Every other entry is written.
// The entry of an inner archive is named after it: "inner.zip: a.doc".
struct EntryFailure {
    std::string entry;
    std::string cause;
};

// What an extraction did beside writing its entries.
struct Unpacked {
    // Why the extraction is not in its usual folder (see unzip), or empty.
    std::string held;
    std::vector<EntryFailure> notWritten;
};

// The most entries that notWrittenText() names one by one.
inline constexpr std::size_t MAX_NAMED_FAILURES = 5;

// One bounded line for the entries of `archiveName` that were not written:
// "2 entries of S2-1.zip were not written: CON.txt (...); x (...)", the
// first MAX_NAMED_FAILURES of them named (long names and causes cut), then
// how many more. Empty when there are none.
std::string notWrittenText(const std::string &archiveName, const std::vector<EntryFailure> &failures);

// Unpacks into the extraction folder unless it exists, then unpacks inner
// archives named after the base name into the same folder. An archive that
// the explorer fetched (it has a record, remote/copyrecord.h) is unpacked
// anew whenever it was fetched again: into a folder of its own beside the
// old extraction, which takes its place only once complete. An old
// extraction that is held where it is (a document of it open) stays, the
// new one goes beside it under a numbered name, and the record names it;
// the text that says so is the result's `held`. An entry that can not be
// written fails alone (Unpacked::notWritten, each also printed in full);
// a folder that is reused reports none.
Unpacked unzip(const std::string &filename);
// Unpacks every entry into `dirname`, created (one level) when missing;
// gives the entries that were not written.
std::vector<EntryFailure> unzip_to(const std::string &filename, const std::string &dirname);
// The most folders, each the only entry of the one above it, that the
// opening of an archive looks through for its entries.
inline constexpr int MAX_WRAPPING_FOLDERS = 8;

// unzip, then opens the documents of a small archive, or its folder. The
// entries that count leave out the system litter (dockinds) and look
// through a folder that wraps them all. At most MAX_OPENTDOCNUM entries:
// each document among them opens, and anything else (a folder, a file of
// another kind, one that could run code) shows the folder. More entries
// show the folder, and the one document named after the archive, if there
// is one, opens too. Entries that the extraction did not write are one of
// the outcome's failures (notWrittenText); what was written opens all the
// same. Without `_msg` its text goes to standard output. An open that the
// desktop cannot carry out raises remote::DesktopError.
docopen::OpenOutcome unzip_open(const std::string &filename, const MessageCallback &_msg = {});

} // namespace archive
