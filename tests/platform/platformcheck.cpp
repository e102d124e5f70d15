// Checks of the platform layer, and of the code around it that needs neither
// Qt nor libcurl (callercheck.cpp), on the system's own APIs: one table of
// cases. ctest runs it on Linux; scripts/windows-check.sh builds it with
// mingw-w64 and runs it under Wine, on Win32, after setting registry values
// for each stage given with --registry. Both pass --arguments with
// non-ASCII names.
#include "checks.h"

#include "platform/names.h"
#include "platform/registry.h"
#include "platform/shellopen.h"
#include "platform/system.h"
#include "platform/userfolder.h"
#include "winproxy/bounded.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace platformcheck;

#ifdef _WIN32
// The ## pastes the L onto the literal itself, so the argument has to be a single string literal.
// On Windows fs::path stores wide characters; elsewhere the narrow literal serves as it is.
#define NATIVE(text) L##text
#else
#define NATIVE(text) text
#endif

namespace {

// Writes through the layer, then looks the file up through paths built from native literals. A
// mistake made alike in both directions of the UTF-8 conversion would survive the round trip, but
// not this lookup.
void utf8Names(const Context &c)
{
    // What the names must be on disk, written independently of the layer.
    const std::pair<std::string, fs::path::string_type> names[] = {
        {GOTEBORG, NATIVE("TSGC1_108_G\u00f6teborg")}, {TOKYO, NATIVE("\u6771\u4eac")}, {"plain.doc", NATIVE("plain.doc")}};
    for (const auto &[utf8, native] : names) {
        check(fromUtf8(utf8).native() == native, "native form of " + utf8);
        checkEqual(toUtf8(fromUtf8(utf8)), utf8, "UTF-8 again");
    }

    const fs::path folder = under(c.root, GOTEBORG);
    check(createFolder(folder), "create " + GOTEBORG);
    writeFile(under(c.root, GOTEBORG + "/" + TOKYO + ".txt"), "x");
    // Joined with plain fs::path onto c.root, which main has already put in the local form, so the
    // conversion under test takes no part in finding the file.
    check(pathExists(c.root / fs::path(names[0].second) / fs::path(names[1].second + NATIVE(".txt"))),
          "the file is on disk under its own name");
    // The root may hold entries of other cases, so the folder is only searched for in the listing;
    // the folder itself is new and has to list exactly one name.
    const auto entries = folderEntries(c.root);
    check(std::find(entries.begin(), entries.end(), GOTEBORG) != entries.end(),
          "the folder listed back: " + joined(entries));
    checkEqual(joined(folderEntries(folder)), TOKYO + ".txt", "the file listed back");
    removeTree(folder);
}

// Blanks at either end of a name stay on disk, though Windows drops them
// from the end of a path that is not prefixed.
void blankNames(const Context &c)
{
    // under() sends the path through localPath, and the prefix that this adds on Windows is what
    // keeps the blank at the end.
    const fs::path folder = under(c.root, " both ");
    check(createFolder(folder), "create \" both \"");
    writeFile(under(c.root, " both /trail "), "t");
    check(pathExists(c.root / fs::path(NATIVE(" both ")) / fs::path(NATIVE("trail "))),
          "the file is on disk under its own name");
    checkEqual(readFile(under(c.root, " both /trail ")), "t", "read back");
    checkEqual(joined(folderEntries(folder)), "trail ", "the file listed back");
    // removeTree removes the entries by the names that the listing gave, so a blank lost there
    // would leave the file, and with it the folder, in place.
    removeTree(folder);
    check(!pathExists(folder), "removed");
}

// Names from elsewhere as this system takes them: the cause of a refusal
// (a part of its text), or "" for a name that is one entry of a folder.
void localNames(const Context &c)
{
    // A row below adds one more "n" and expects "256 bytes long" or "256 UTF-16 units long", so
    // the limit is 255 in either unit.
    const std::string longest(MAX_NAME_LENGTH, 'n');
    // Three bytes in UTF-8, one UTF-16 unit: 85 of them make 255 bytes.
    std::string wideLong;
    // The full 100 characters are 300 bytes but only 100 UTF-16 units, so the whole name is
    // refused on POSIX and taken on Windows. Cutting it at 255 bytes falls between two characters,
    // which keeps the shorter row valid UTF-8.
    for (int i = 0; i < 100; ++i)
        wideLong += TOKYO.substr(0, 3);
    struct Row {
        std::string name;
        const char *posix;
        const char *windows;
    };
    // A colon after one letter is reported as a drive and after more as a stream: compare
    // "a:stream" with "ab:stream". Device names count in any letter case, up to the first period
    // and without blanks before it, so "Con .txt" and "AUX.tar.gz" are refused while "COM0",
    // "LPT10" and "CONSOLE.txt" are ordinary names. The row with NUL passes its length, since a
    // plain literal would end at the NUL.
    const Row rows[] = {
        {"report.doc", "", ""},
        {GOTEBORG, "", ""},
        {"", "it is empty", "it is empty"},
        {".", "names a folder", "names a folder"},
        {"..", "names a folder", "names a folder"},
        {"a/b", "the separator \"/\"", "the separator \"/\""},
        {"a\\b", "the separator \"\\\"", "the separator \"\\\""},
        {std::string("a\0b", 3), "NUL", "NUL"},
        {"C:evil.txt", "", "\"C:\" in it as a drive"},
        {"d:notes.txt", "", "\"d:\" in it as a drive"},
        {"a:stream", "", "\"a:\" in it as a drive"},
        {"ab:stream", "", "a stream's name"},
        {"report.doc:Zone.Identifier", "", "a stream's name"},
        {"CON", "", "the device CON"},
        {"con.txt", "", "the device CON"},
        {"Con .txt", "", "the device CON"},
        {"AUX.tar.gz", "", "the device AUX"},
        {"nul", "", "the device NUL"},
        {"PRN.", "", "the device PRN"},
        {"COM1", "", "the device COM1"},
        {"lpt9.doc", "", "the device LPT9"},
        {u8"COM\u00b9.txt", "", "the device COM"},
        {"CONIN$", "", "the device CONIN$"},
        {"conout$.log", "", "the device CONOUT$"},
        {"COM0", "", ""},
        {"CONSOLE.txt", "", ""},
        {"LPT10", "", ""},
        {"trail ", "", "ends in a blank"},
        {"name.", "", "ends in a period"},
        {"name..", "", "ends in a period"},
        {".. ", "", "ends in a blank"},
        {" lead", "", ""},
        {".profile", "", ""},
        {"tab\tname", "", "control character U+0009"},
        {"x\x1f", "", "control character U+001F"},
        {"what?.doc", "", "\"?\""},
        {"a<b>", "", "\"<\""},
        {"pipe|", "", "\"|\""},
        {"q\"uote", "", "\"\"\""},
        {"star*", "", "\"*\""},
        {longest, "", ""},
        {longest + "n", "256 bytes long", "256 UTF-16 units long"},
        {wideLong.substr(0, 255), "", ""},
        {wideLong, "300 bytes long", ""},
    };
    const fs::path folder = under(c.root, "names");
    createFolder(folder);
    for (const Row &r : rows) {
        // One table serves both systems: "C:evil.txt", for example, is an ordinary name on POSIX
        // and is refused on Windows.
        const std::string want = IS_WINDOWS ? r.windows : r.posix;
        const auto got = nameProblem(r.name);
        const std::string shown = "[" + r.name + "]";
        if (want.empty()) {
            checkEqual(got.value_or(""), "", shown + " is a name");
            // Under Wine a name may pass nameProblem and still be too long in bytes for the disk
            // below, as wideLong is with its 300; such a name gets the verdict alone.
            if (!makeableHere(r.name))
                continue;
            // The join gives the entry of the folder, which takes a file.
            const fs::path path = inFolder(folder, r.name);
            writeFile(path, "x");
            // Each accepted name is removed before the next row, so the listing holds this one
            // entry and can be compared whole. A leftover would show up in the rows that follow.
            checkEqual(joined(folderEntries(folder)), r.name, shown + " listed back as written");
            check(removePath(path), shown + " removed");
            continue;
        }
        check(got && got->find(want) != std::string::npos, shown + ": got [" + got.value_or("") + "], want " + want);
        try {
            (void)inFolder(folder, r.name);
            // Reached only when inFolder returned, which means that a name refused by nameProblem
            // got through the join.
            failures.push_back(shown + ": the join took it");
        } catch (const UnusableName &e) {
            // The exception has to carry the name unchanged and the very cause that nameProblem
            // gave, so that a caller learns the same from either.
            check(e.name() == r.name && e.cause() == got.value_or(""), shown + ": the join's cause: " + e.cause());
            // what() is a C string and ends at the first NUL, so the full text can not be compared
            // for the row that has one.
            if (r.name.find('\0') == std::string::npos)
                checkEqual(std::string(e.what()), "\"" + r.name + "\" can not be a local name: " + e.cause(),
                           shown + ": the join's text");
        }
    }
    // Refused names must not have left an entry either.
    check(folderEntries(folder).empty(), "nothing is left in the folder");
    removeTree(folder);
}

// Names that the file system takes for one entry: the key that compares
// them, the entry reached by another letter case, and the form of the 8.3
// short names that Windows makes.
void oneEntryNames(const Context &c)
{
    struct Row {
        std::string a, b;
        bool oneOnWindows;  // nameKey(.., true) alike, and one file on disk
        bool oneFolded;     // elsewhere: nameKey(.., true) alike
    };
    // Letter case folds beyond ASCII too, but character for character: the sharp s does not become
    // "SS". Blanks and periods at the end drop out of the key on Windows alone, so "dir" and "dir.
    // " are one entry there and two elsewhere.
    const Row rows[] = {
        {"Report.doc", "report.DOC", true, true},
        {"Report.doc", "REPORT.doc", true, true},
        {"Sub", "SUB", true, true},
        {u8"\u00c4rger.txt", u8"\u00e4RGER.TXT", true, true},
        {u8"\u0416\u0443\u043a", u8"\u0436\u0423\u041a", true, true},
        {"name", "name.", true, false},
        {"name.", "name..", true, false},
        {"dir", "dir. ", true, false},
        {"a.doc", "b.doc", false, false},
        {u8"stra\u00dfe", "STRASSE", false, false},
        {"name.doc", "name.doc.", true, false},
    };
    const fs::path folder = under(c.root, "one entry");
    createFolder(folder);
    for (const Row &r : rows) {
        const std::string shown = "[" + r.a + "] and [" + r.b + "]";
        const bool one = IS_WINDOWS ? r.oneOnWindows : r.oneFolded;
        check((nameKey(r.a, true) == nameKey(r.b, true)) == one, shown + (one ? " have one key" : " have two keys"));
        // The two names of a row are spelled differently in each case, so without folding their
        // keys have to differ. On Windows the condition holds by itself and nothing is asked.
        check(nameKey(r.a, false) != nameKey(r.b, false) || IS_WINDOWS, shown + ": letter case counts without folding");
        // A row such as "name" and "name." stops here on Windows, because nameProblem refuses the
        // second name; for those the key is all that is checked.
        if (!IS_WINDOWS || nameProblem(r.a) || nameProblem(r.b))
            continue;
        // Where Windows takes both names, the file system agrees with the key.
        const fs::path path = inFolder(folder, r.a);
        writeFile(path, "x");
        // The file is made under the first spelling and looked up by the second. storedName has to
        // answer with the spelling on disk: asked for "report.DOC" it gives "Report.doc", while
        // "b.doc" finds nothing beside "a.doc".
        const auto stored = storedName(inFolder(folder, r.b));
        checkEqual(stored.value_or("(none)"), one ? r.a : std::string("(none)"), shown + ": the entry that the second reaches");
        check(removePath(path), shown + " removed");
    }
    // From here on the checks run on every system, since they do not depend on how letter case is
    // treated.
    checkEqual(storedName(inFolder(folder, "absent.doc")).value_or("(none)"), "(none)", "no entry, no name");
    writeFile(inFolder(folder, "Kept.doc"), "x");
    checkEqual(storedName(inFolder(folder, "Kept.doc")).value_or("(none)"), "Kept.doc", "an entry's own name");
    check(removePath(inFolder(folder, "Kept.doc")), "Kept.doc removed");

    // The form is at most eight characters before the period and three after, the first part
    // ending in "~" and digits. "REPORT~1" has exactly eight, "LONGREPO~1" has ten, "DOCX" is one
    // too long, and "REPORT~" lacks its digits. Only the text is judged, so no file is made.
    const std::pair<std::string, bool> shortForms[] = {
        {"REPORT~1.DOC", true}, {"R~12.D", true}, {"SUB~2", true}, {"report~1.doc", true},
        {"REPORT~1.DOCX", false}, {"LONGREPO~1.DOC", false}, {"REPORT~A.DOC", false}, {"REPORT~", false},
        {"Report long name.doc", false}, {"REPORT1.DOC", false},
    };
    for (const auto &[name, form] : shortForms)
        check(looksLikeShortName(name) == form, "[" + name + "]" + (form ? " has" : " has not") + " the form of a short name");
    removeTree(folder);
}

// Compares whole texts, so a separator too many or a part left unresolved fails a row. The paths
// in the tables are not created first: the local form has to come out for a path that does not
// exist yet.
void extendedLengthPaths(const Context &)
{
    // The relative rows expect this text with a separator and the parts appended, so the program
    // has to run in a folder below a root and not in the root itself.
    const std::string cwd = toUtf8(fs::current_path());
#ifdef _WIN32
    // Windows takes a prefixed path literally, so "/", "." and ".." have to be resolved before the
    // prefix goes on: "C:/x//y/./z" becomes "C:\x\y\z" behind it. A network path gets "UNC\" in
    // place of its two leading backslashes, and a path that has the prefix already does not get a
    // second one.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b/../c", "\\\\?\\" + cwd + "\\a\\c"},
        {"C:/x//y/./z", "\\\\?\\C:\\x\\y\\z"},
        {"\\\\server\\share\\x/y", "\\\\?\\UNC\\server\\share\\x\\y"},
        {"\\\\?\\C:\\x/y/../z", "\\\\?\\C:\\x\\z"},
        {"\\\\?\\UNC\\server\\share/x", "\\\\?\\UNC\\server\\share\\x"},
        {"C:/x/y/", "\\\\?\\C:\\x\\y"},  // a folder named with a trailing separator
        {"C:/", "\\\\?\\C:\\"},       // but a root keeps it
        {"\\\\server\\share\\x\\", "\\\\?\\UNC\\server\\share\\x"},
        {"\\\\server\\share\\", "\\\\?\\UNC\\server\\share\\"},
        {"C:/x/ both /trail ", "\\\\?\\C:\\x\\ both \\trail "},  // names may end in blanks
        {"C:/x/ ", "\\\\?\\C:\\x\\ "},
    };
    // The way back, for people to read: the prefix goes, the two backslashes of a network path
    // return, and a path without a prefix stays as it is.
    const std::pair<std::string, std::string> shown[] = {
        {"\\\\?\\C:\\x\\y", "C:\\x\\y"},
        {"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x"},
        {"C:\\x", "C:\\x"},
    };
#else
    const std::pair<std::string, std::string> cases[] = {
        {"a/b/../c", cwd + "/a/c"},
        {"/x//y/./z", "/x/y/z"},
        {"a/b/", cwd + "/a/b"},  // a folder named with a trailing separator
        {"/", "/"},              // but the root keeps it
        {"/x/ both /trail ", "/x/ both /trail "},
    };
    const std::pair<std::string, std::string> shown[] = {{"/x/y", "/x/y"}};
#endif
    for (const auto &[text, want] : cases)
        checkEqual(toUtf8(localPath(text)), want, "local path of " + text);
    for (const auto &[text, want] : shown)
        checkEqual(displayText(fromUtf8(text)), want, "shown form of " + text);
    // The root in its local form is the folder itself.
    const std::string root = IS_WINDOWS ? cwd.substr(0, 3) : "/";
    // On Windows the first three characters of the current folder, such as "C:\", are the drive's
    // root, with the separator that makes it a folder.
    check(isFolder(localPath(root)), "the root " + root + " is a folder");
}

// Created, written, sized, timed, renamed over another file, listed and
// removed, every step at a path longer than 260 characters.
void longPaths(const Context &c)
{
    const std::string level(100, 'L');
    const fs::path top = under(c.root, "long");
    // Each level adds 101 characters, so three of them pass 300 before the root and the file's
    // name are counted. The outer folders are kept in the list because they are removed one by one
    // below.
    std::vector<fs::path> folders = {top};
    for (const char *n : {"1", "2", "3"})
        folders.push_back(folders.back() / fromUtf8(level + n));
    // From the outside in, because createFolder makes a single level and raises when the parent is
    // missing.
    for (const auto &f : folders)
        check(createFolder(f), "create " + toUtf8(f));
    const fs::path inner = folders.back();
    const fs::path source = inner / fromUtf8(GOTEBORG + ".doc");
    const fs::path target = inner / fromUtf8("target.doc");
    check(displayText(target).size() > 300, "the path is long: " + std::to_string(displayText(target).size()));

    writeFile(source, "new content");
    // The target exists with other content, so the rename below has to replace it and not merely
    // move a file to a free name.
    writeFile(target, "old");
    checkEqual(fileSize(source), 11u, "size");
    // Set on the source before the rename, so that finding the same times at the target shows that
    // they moved with the file.
    setFileTimes(source, 1682858096);
    renameReplacing(source, target);
    check(!pathExists(source), "the source is gone");
    const auto info = fileInfo(target);  // before reading, which may touch the access time
    check(info && info->modificationTime == 1682858096 && info->accessTime == 1682858096,
          "the times went along");
    checkEqual(readFile(target), "new content", "the target has the new content");
    checkEqual(joined(folderEntries(inner)), "target.doc", "listed");

    check(removePath(target), "remove the file");
    // Removing what is not there answers false and does not raise.
    check(!removePath(target), "remove it again");
    // In reverse, so that each folder is empty when its turn comes.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f)
        check(removePath(*f), "remove " + toUtf8(*f));
    check(!pathExists(top), "all gone");

    const fs::path deep = under(c.root, "deep/" + level + "/" + level + "/" + TOKYO);
    check(createFolders(deep) && isFolder(deep), "several levels at once");
    // The answer tells whether anything was made, so the same call gives false once the folders
    // exist.
    check(!createFolders(deep), "and not again");
    removeTree(under(c.root, "deep"));

    // On Windows right under the drive's root, where the walk up ends at
    // "C:\"; elsewhere under the check's own folder.
    const std::string root = IS_WINDOWS ? displayText(c.root).substr(0, 3) : toUtf8(c.root) + "/";
    // displayText drops the prefix, which leaves the drive, such as "C:\", as the first three
    // characters of the root. The process id keeps the folder's name apart from that of another
    // run at the same time.
    const fs::path rooted = localPath(root + "kestrune-check-" + std::to_string(processId()));
    check(createFolders(rooted / fromUtf8("a") / fromUtf8("b")) && isFolder(rooted / fromUtf8("a")),
          "several levels below " + root);
    // On Windows this folder lies outside c.root, where main's final removal does not reach it.
    removeTree(rooted);
}

// Sets known seconds and reads them back, on a file and on a folder.
void timesInUtc(const Context &c)
{
    const fs::path file = under(c.root, "times.txt");
    const fs::path folder = under(c.root, "times");
    writeFile(file, "x");
    createFolder(folder);
    // Dates in summer and in winter are both needed: a conversion through local time could be
    // right in one half of the year and an hour off in the other. The last value is above
    // 2147483647, the largest signed 32-bit count.
    const std::pair<const char *, std::int64_t> cases[] = {
        {"Sun, 30 Apr 2023 12:34:56 GMT (summer time where there is one)", 1682858096},
        {"Sun, 15 Jan 2023 12:00:00 GMT (winter time)", 1673784000},
        {"Fri, 31 Dec 1999 23:59:59 GMT", 946684799},
        {"Fri, 01 Jan 2100 00:00:00 GMT (past 32-bit seconds)", 4102444800},
    };
    for (const auto &[what, seconds] : cases) {
        // A folder is a case of its own on Windows, where opening a handle to one takes a special
        // flag that a file does not need.
        for (const fs::path &p : {file, folder}) {
            setFileTimes(p, seconds);
            // Nothing opens the entry between setting and reading, so the access time can be
            // compared exactly as well.
            const auto info = fileInfo(p);
            check(info.has_value(), "read back " + toUtf8(p));
            if (info) {
                checkEqual(info->modificationTime, seconds, std::string("modification ") + what);
                checkEqual(info->accessTime, seconds, std::string("access ") + what);
                checkEqual(info->isFolder, p == folder, "kind");
            }
        }
    }
}

// Draws the line between two kinds of answer. Asking about or removing something absent gives an
// empty or false result, while an operation that can not be done raises a filesystem_error naming
// the path. checkRaises catches only that type; another exception leaves the case and is recorded
// by main.
void failuresNameTheirPath(const Context &c)
{
    const fs::path missing = under(c.root, "no-such");
    const fs::path file = under(c.root, "a-file");
    writeFile(file, "abc");
    check(!fileInfo(missing), "nothing at a missing path");
    check(!pathExists(under(c.root, "no-such/deeper")), "nothing below a missing folder");
    check(!removePath(missing), "removing nothing");
    checkEqual(fileSize(file), 3u, "size of a file");
    check(!createFolder(c.root), "an existing folder is not created again");
    // Only the last part of the path is looked for in the text, because what stands before it
    // differs between systems and runs. Here it is the child that must be named, although the
    // parent is what is missing.
    checkRaises([&] { createFolder(under(c.root, "no-such/child")); }, "child", "folder without parent");
    checkRaises([&] { createFolder(file); }, "a-file", "folder where a file is");
    checkRaises([&] { fileSize(missing); }, "no-such", "size of nothing");
    // The root's own name carries the process id, so it is taken from the path and not written
    // out.
    checkRaises([&] { fileSize(c.root); }, toUtf8(c.root.filename()), "size of a folder");
    checkRaises([&] { setFileTimes(missing, 0); }, "no-such", "times of nothing");
    checkRaises([&] { renameReplacing(missing, file); }, "no-such", "rename of nothing");
    checkRaises([&] { folderEntries(missing); }, "no-such", "listing of nothing");
    // The file was in the way of a new folder and the target of a rename without a source; neither
    // may have changed its three bytes.
    checkEqual(readFile(file), "abc", "the file is untouched");
}

// A copy that a program holds open is not replaced (Windows: a handle
// without delete sharing, as word processors keep their documents); a
// folder where the file would go is not replaced on any system. Both stay.
void heldFilesStay(const Context &c)
{
    const fs::path fresh = under(c.root, "fresh.docx"), copy = under(c.root, "copy.docx");
    writeFile(fresh, "new");
    writeFile(copy, "old");
#ifdef _WIN32
    // FILE_SHARE_DELETE is left out on purpose: without it Windows refuses to replace the file for
    // as long as this handle is open.
    HANDLE held = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    check(held != INVALID_HANDLE_VALUE, "the copy is held open");
    check(!renameUnlessHeld(fresh, copy), "a copy held open is not replaced");
    // Closed before the copy is read, and before the next attempt, which has to succeed with
    // nothing else changed.
    CloseHandle(held);
    checkEqual(readFile(copy), "old", "the copy held open");
    checkEqual(readFile(fresh), "new", "the new file, after the refusal");
#endif
    // On Windows this repeats the call that was refused a moment ago, which shows that the open
    // handle was the only obstacle.
    check(renameUnlessHeld(fresh, copy), "a copy nobody holds is replaced");
    checkEqual(readFile(copy), "new", "the copy replaced");
    check(!pathExists(fresh), "the new file took its place");

    const fs::path folder = under(c.root, "folder.docx");
    createFolder(folder);
    // Something inside the folder shows afterwards that the refused move did not empty it.
    writeFile(under(c.root, "folder.docx/inside"), "x");
    writeFile(fresh, "new");
    check(!renameUnlessHeld(fresh, folder), "a folder is not replaced by a file");
    checkEqual(readFile(fresh), "new", "the file, after the refusal");
    checkEqual(readFile(under(c.root, "folder.docx/inside")), "x", "the folder, after the refusal");
    // A target that can not be replaced gives false, but a source that does not exist is an error
    // and raises, so callers can tell the two apart.
    checkRaises([&] { renameUnlessHeld(under(c.root, "no-such"), copy); }, "no-such", "a move of nothing");
    removeTree(folder);
    removePath(fresh);
    removePath(copy);
}

// Each EnvVar puts its variable back when its scope ends, so the cases that follow see the
// environment as it was. The parameter is used on POSIX alone.
void userFolder([[maybe_unused]] const Context &c)
{
#ifdef _WIN32
    // As Wine or Windows set it for the user, and as a user may have it.
    const auto wineAppdata = EnvVar::get("APPDATA");
    check(wineAppdata && !wineAppdata->empty(), "APPDATA is set");
    checkEqual(applicationDataFolder(), wineAppdata.value_or(""), "the folder from APPDATA");
    check(isFolder(localPath(applicationDataFolder())), "the folder exists");
    const std::string jorg = u8"C:\\Users\\J\u00f6rg\\AppData\\Roaming";
    {
        // The folder is not created first, so the text has to come back as it was set, whether or
        // not such a folder exists.
        EnvVar a("APPDATA", jorg);
        checkEqual(applicationDataFolder(), jorg, "a non-ASCII APPDATA");
    }
    {
        EnvVar a("APPDATA", std::nullopt);
        // Windows ignores letter case in variable names, so this sets the very variable that the
        // line before removed. The order of the two objects matters: this one goes first and
        // removes the variable again, then the other restores the original value.
        EnvVar lower("appdata", TOKYO);
        checkEqual(applicationDataFolder(), TOKYO, "the name in lower case");
    }
    {
        EnvVar a("APPDATA", std::nullopt);
        // With nothing set the placeholder comes back unexpanded, so callers get a text and not an
        // error.
        checkEqual(applicationDataFolder(), "%appdata%", "without APPDATA");
    }
#else
    const std::string base = toUtf8(c.root);
    // POSIX counts letter case, so these are three separate variables, and all are cleared so that
    // the user's own settings have no say. HOME points below the check's root, where the folders
    // made further down may land.
    EnvVar a("APPDATA", std::nullopt), b("AppData", std::nullopt), l("appdata", std::nullopt);
    EnvVar xdg("XDG_DATA_HOME", std::nullopt), home("HOME", base + "/home");
    // The static set() saves nothing. The objects above already hold the original values and
    // restore them at the end, so the variables can be changed freely in between.
    EnvVar::set("appdata", base + "/lower");
    checkEqual(applicationDataFolder(), base + "/lower", "the name in lower case");
    // Both spellings are set at this point with different values, which is what decides the
    // precedence.
    EnvVar::set("APPDATA", base + "/upper");
    checkEqual(applicationDataFolder(), base + "/upper", "of several spellings APPDATA");
    EnvVar::set("APPDATA", std::nullopt);
    EnvVar::set("appdata", std::nullopt);
#ifdef __APPLE__
    checkEqual(applicationDataFolder(), base + "/home/Library/Application Support", "without APPDATA");
#else
    // Tried only after every spelling of APPDATA is gone, since those would win.
    EnvVar::set("XDG_DATA_HOME", base + "/xdg/" + GOTEBORG);
    checkEqual(applicationDataFolder(), base + "/xdg/" + GOTEBORG, "XDG_DATA_HOME");
    // Nothing made this folder beforehand, so asking for the path must have created it along with
    // its parents.
    check(isFolder(fromUtf8(base + "/xdg/" + GOTEBORG)), "XDG_DATA_HOME is created");
    EnvVar::set("XDG_DATA_HOME", std::nullopt);
    checkEqual(applicationDataFolder(), base + "/home/.local/share", "without XDG_DATA_HOME");
    check(isFolder(fromUtf8(base + "/home/.local/share")), "~/.local/share is created");
#endif
#endif
}

void shellOpenFailure(const Context &c)
{
    const std::string missing = toUtf8(c.root) + "/" + GOTEBORG + ".doc";
#ifdef _WIN32
    // The text for people has backslashes and no prefix, though the path was given with "/"
    // between its parts.
    const std::string shown = displayText(localPath(missing));
    const std::string want = "Can not open " + shown + ": no such file or folder";
    checkEqual(openPath(missing).value_or("opened"), want, "a missing file");
    // The same file given in its prefixed form has to produce the same message, so the prefix
    // never reaches the user.
    checkEqual(openPath(toUtf8(localPath(missing))).value_or("opened"), want, "given with the prefix");
    const std::string folder = displayText(localPath(toUtf8(c.root) + "/no-such-folder"));
    checkEqual(openText(folder).value_or("opened"), "Can not open " + folder + ": no such file or folder",
               "a missing folder");
#else
    // No opener to be found: the failure to start it is the text.
    EnvVar path("PATH", toUtf8(c.root));
#ifdef __APPLE__
    const std::string opener = "open";
#else
    const std::string opener = "xdg-open";
#endif
    const std::string shown = toUtf8(localPath(missing));
    // PATH names only the check's root, which holds no opener, so the start itself fails and the
    // text names the opener as well as the file.
    checkEqual(openPath(missing).value_or("opened"),
               "Can not open " + shown + ": " + opener + " could not be started", "no opener");
#endif
}

// Depends on the command line: the program has to be started with --arguments followed by exactly
// these two names, or the case fails.
void arguments(const Context &c)
{
    const std::vector<std::string> want = {GOTEBORG, TOKYO};
    checkEqual(joined(c.arguments), joined(want), "the arguments after --arguments");
}

void threadIds(const Context &)
{
    const auto mine = threadId();
    unsigned long long other = 0;
    // join() completes the write to `other` before it is read below, so the variable needs no
    // lock. The calling thread is still running meanwhile, so its identifier can not have been
    // given to the new one.
    std::thread([&other] { other = threadId(); }).join();
    check(mine != 0 && other != 0 && mine != other, "two threads, two identifiers");
    checkEqual(threadId(), mine, "the same thread keeps its identifier");
    check(processId() != 0, "a process identifier");
}

void processes(const Context &)
{
    check(processAlive(processId()), "this process runs");
    // A child that has ended and been collected runs no more.
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The child is this same program, which main ends at once for --exit. The quotes keep a path
    // with blanks in one piece.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --exit";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    check(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi),
          "start a child");
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    // Closed before the check below, since an open handle would keep the ended process known to
    // the system. The id was copied into `pi` at the start and stays readable.
    CloseHandle(pi.hProcess);
    const unsigned long long child = pi.dwProcessId;
#else
    const pid_t pid = fork();
    // _exit leaves the child without flushing the output buffers copied from the parent, which
    // would print the parent's pending lines twice.
    if (pid == 0)
        _exit(0);
    // Until it is waited for, an ended child remains as a zombie that still holds its id.
    waitpid(pid, nullptr, 0);
    const unsigned long long child = static_cast<unsigned long long>(pid);
#endif
    check(!processAlive(child), "an ended child");
}

#ifdef _WIN32
// Runs this program again with `option`, its standard handles `out` (all
// three; none when null) and no console of its own; its exit status, or -1
// when it did not end (it was waiting on something, a message box).
int childStatus(const wchar_t *option, HANDLE out)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + option;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // With this flag and null handles the child has no standard handles at all; without the flag
    // it could come by those of this program.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = out;
    PROCESS_INFORMATION pi{};
    // Handles are inherited only when there is one to pass, and that one has to be inheritable
    // itself. DETACHED_PROCESS keeps the child off this program's console. A child that could not
    // be started gives -2, apart from the -1 of one that did not end.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, out != nullptr, DETACHED_PROCESS, nullptr, nullptr,
                        &si, &pi))
        return -2;
    // Long enough for any start; a child still there is one that waits.
    DWORD status = DWORD(-1);
    // The status starts with all bits set, which the final cast turns into -1; only a child that
    // ended in time overwrites it.
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &status);
    else
        TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(status);
}
#endif

// A failure is shown in a box only where its printed lines reach nobody: a
// program started with no console and nothing redirected.
void consoleOrNot(const Context &c)
{
    check(hasConsole(), "this check's lines are read");
#ifdef _WIN32
    // main answers --has-console with 3 for no console and with 0 otherwise. The 3 can not be
    // mistaken for the negative results of childStatus.
    checkEqual(childStatus(L"--has-console", nullptr), 3, "no console, no standard handles");
    // The TRUE makes the file's handle inheritable, without which the child would not receive it.
    // A child that opened a message box would wait until the time limit and give -1, so the 0
    // expected for --show-error also shows that no box appeared.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const fs::path log = under(c.root, "child.log");
    HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    check(file != INVALID_HANDLE_VALUE, "a file for the child's output");
    checkEqual(childStatus(L"--has-console", file), 0, "output redirected to a file");
    // With its output redirected the failure is printed, and no box waits.
    checkEqual(childStatus(L"--show-error", file), 0, "a failure shown with output redirected");
    // The file was opened without delete sharing, so it could not be removed while this handle is
    // open.
    CloseHandle(file);
    removePath(log);
#else
    (void)c;
    showError("Kestrune", "not shown: printed lines are enough here");
#endif
}

// Links are told apart from what they lead to, and a folder link serves as
// the folder.
void links(const Context &c)
{
    const fs::path folder = under(c.root, "real");
    const fs::path link = under(c.root, "link");
    const fs::path dangling = under(c.root, "dangling");
    createFolder(folder);
#ifdef _WIN32
    // Windows fixes at creation whether a link is one to a folder, so the flag is needed even for
    // the link whose target does not exist.
    const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2;  // unprivileged, where developer mode allows
    CreateSymbolicLinkW(link.c_str(), folder.c_str(), flags);
    CreateSymbolicLinkW(dangling.c_str(), under(c.root, "nowhere").c_str(), flags);
    // Wine's CreateSymbolicLinkW reports success and makes nothing; Windows
    // refuses links without privilege or developer mode.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    // GetFileAttributesW describes the link and does not follow it, so the reparse attribute tells
    // a real link from a plain folder or from nothing.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // main counts the case as skipped only while it has no failures. The folder made above is
        // left to main's final removal.
        skipped = "no symbolic link could be made here";
        return;
    }
#else
    check(symlink(folder.c_str(), link.c_str()) == 0, "make a link");
    check(symlink(under(c.root, "nowhere").c_str(), dangling.c_str()) == 0, "make a dangling link");
#endif
    // The two answers have different subjects: isLink is about the entry itself, isFolder about
    // what it leads to.
    const auto info = fileInfo(link);
    check(info && info->isLink && info->isFolder, "a link to a folder");
    check(!createFolder(link), "a folder link is there already");
    const auto plain = fileInfo(folder);
    check(plain && !plain->isLink, "the folder itself is no link");
    // A missing target must not make the entry look absent, or a leftover link would block a name
    // that seems free.
    const auto loose = fileInfo(dangling);
    check(loose && loose->isLink, "a link that leads nowhere is there");
    // Removing a link takes away the entry alone; if it were followed, the folder would be gone.
    check(removePath(link) && removePath(dangling) && isFolder(folder), "links removed, the folder kept");
}

#ifdef _WIN32
// Asks Windows directly, so that markHidden is not judged by the layer's own word.
// INVALID_FILE_ATTRIBUTES has all bits set and would pass for hidden, so it is ruled out before
// the mask is applied.
bool hiddenOnDisk(const fs::path &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}
#endif

// The program's own files beside the user's are hidden on Windows, and stay
// open to the ways in which the program opens them again.
void hiddenFiles(const Context &c)
{
    // No leading dot: Wine shows names with one as hidden by themselves.
    const fs::path folder = under(c.root, "hidden-" + GOTEBORG);
    const fs::path file = under(c.root, "hidden-" + TOKYO + ".db");
    createFolder(folder);
    writeFile(file, "record");
#ifdef _WIN32
    check(!hiddenOnDisk(folder) && !hiddenOnDisk(file), "not hidden before");
#endif
    // These answers are the same on every system, also where there is no such attribute: true for
    // an entry that exists, even when it is marked twice, and false for one that does not.
    check(markHidden(folder) && markHidden(file), "hide a folder and a file");
    check(markHidden(file), "hiding again changes nothing");
    check(!markHidden(under(c.root, "no-such-file")), "nothing to hide");
#ifdef _WIN32
    check(hiddenOnDisk(folder) && hiddenOnDisk(file), "the hidden attribute on disk");
    // A database opens its file for writing without replacing it.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The way of opening matters: OPEN_ALWAYS takes the existing hidden file, whereas
    // CREATE_ALWAYS with normal attributes is refused for one.
    check(h != INVALID_HANDLE_VALUE, "a hidden file opens for writing");
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    check(hiddenOnDisk(file), "and stays hidden");
#endif
    // A file in a hidden folder is replaced as anywhere.
    writeFile(under(c.root, "replacement"), "new");
    // Made after the folder was hidden, so creating an entry in a hidden folder is exercised along
    // with replacing one.
    writeFile(inFolder(folder, "inside"), "old");
    renameReplacing(under(c.root, "replacement"), inFolder(folder, "inside"));
    checkEqual(readFile(inFolder(folder, "inside")), "new", "replaced in a hidden folder");
    removeTree(folder);
    removePath(file);
}

// The values that scripts/windows-check.sh sets before each stage.
void registry(const Context &c)
{
    // An absent key is an empty optional, to be told apart from a key that exists and holds no
    // values.
    check(!readCurrentUserKey("Software\\Kestrune\\No such key"), "a missing key gives nothing");
    const auto key = readCurrentUserKey(IE_SETTINGS);
    if (!IS_WINDOWS) {
        check(!key, "no registry here");
        return;
    }
    check(key.has_value(), "the Internet Settings key opens");
    if (!key)
        return;
    // A value that is not there becomes an empty Value, which describe() prints as "missing", so
    // rows can expect a deleted value like any other. The name goes to find() as the row spells
    // it, and both "ProxyEnable" and "proxyenable" have to reach the same entry.
    const auto value = [&](const std::string &name) -> Value {
        const auto it = key->find(name);
        return it == key->end() ? Value() : Value(it->second);
    };
    struct Row {
        int stage;
        const char *name;
        Value want;
    };
    // The percent signs belong to the expected text: the layer must hand the value on without
    // putting in the user's folder.
    const std::string expandable = "%USERPROFILE%\\" + GOTEBORG + "\\proxy.pac";
    // Stage 3 stores values under types that do not suit them. They have to come back as the text
    // or bytes they are, neither converted nor dropped.
    const Row rows[] = {
        {1, "ProxyEnable", std::uint64_t(1)},
        {1, "proxyenable", std::uint64_t(1)},  // any letter case
        {1, "ProxyServer", std::string("proxy.example:8080")},
        {1, "AutoConfigURL", std::string("http://wpad.example/proxy.pac")},
        {1, "KestruneExpandable", expandable},  // REG_EXPAND_SZ as stored
        {2, "ProxyEnable", std::uint64_t(0)},
        {2, "ProxyServer", std::string("http=proxy.example:8080;https=secure.example:8443;ftp=ftp.example:21")},
        {2, "AutoConfigURL", Value()},  // deleted
        {2, "KestruneExpandable", Value()},
        {3, "ProxyEnable", std::string("1")},  // text where a number belongs
        {3, "AutoConfigURL", std::vector<std::uint8_t>{0x68, 0x74, 0x74, 0x70}},  // REG_BINARY
        {3, "ProxyServer", std::string("")},
    };
    // Counts the rows of this stage, so that a stage without rows can not pass unnoticed.
    int checked = 0;
    for (const Row &r : rows) {
        if (r.stage != c.registryStage)
            continue;
        ++checked;
        // Compared in described form, which includes the type: the number 1 reads "number 1" and
        // the text reads "text 1", so a wrong type fails even where the value looks alike.
        checkEqual(describe(value(r.name)), describe(r.want), std::string("stage ") + std::to_string(r.stage)
                                                                  + " " + r.name);
    }
    // Without --registry the stage is 0 and no row matches, so on Windows the case fails and does
    // not pass with nothing compared.
    check(checked > 0, "run with --registry 1, 2 or 3 after the script's values");
}

// Run in this order, followed by the entries of callerCases(). The last field is true for the
// registry alone, as the other cases do not depend on the stage and need not be repeated for
// stages 2 and 3.
const Case CASES[] = {
    {"registry values", registry, true},
    {"UTF-8 names written and listed back", utf8Names, false},
    {"names that begin or end with blanks", blankNames, false},
    {"local names from remote ones, and their join", localNames, false},
    {"names that the file system takes for one entry", oneEntryNames, false},
    {"local paths and the extended-length prefix", extendedLengthPaths, false},
    {"a path over 260 characters from creation to removal", longPaths, false},
    {"file and folder times exact in UTC", timesInUtc, false},
    {"failures name their path and change nothing", failuresNameTheirPath, false},
    {"files held open and folders are not replaced", heldFilesStay, false},
    {"per-user data folder", userFolder, false},
    {"shell open of a missing file", shellOpenFailure, false},
    {"command line in UTF-8", arguments, false},
    {"process and thread identifiers", threadIds, false},
    {"processes that run and that ended", processes, false},
    {"symbolic links", links, false},
    {"hidden files and folders", hiddenFiles, false},
    {"a console, or a message box for failures", consoleOrNot, false},
};

} // namespace

// Answers the calls that make this program its own child, then reads the options, makes a fresh
// root and runs the table. The exit status is 0 only when no case failed; a skipped case does not
// count as a failure.
int main(int argc, char **argv)
{
    Context c;
    c.argc = argc;
    c.argv = argv;
    const std::vector<std::string> args = utf8Arguments(argc, argv);
    // The child options come before anything else: a child that went on would run the whole table
    // again and start children of its own. Each has to be the sole argument.
    if (args.size() == 2 && args[1] == "--exit")
        return 0;  // the child of the process check
    // Parent and child share one table: the parent starts the program with a case's option, and
    // the child finds the same work here by that option.
    for (const BoundedCase &b : boundedCases())
        if (args.size() == 2 && args[1] == b.option)
            return winproxy::serveBoundedChild(b.work);
    // The children of the console check.
    if (args.size() == 2 && args[1] == "--has-console")
        return hasConsole() ? 0 : 3;
    if (args.size() == 2 && args[1] == "--show-error") {
        showError("Kestrune", "shown only without a console");
        return 0;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--registry" && i + 1 < args.size()) {
            // The increment steps over the stage's number so that it is not read as an option.
            // Text that is no number gives 0, the same as no stage.
            c.registryStage = std::atoi(args[++i].c_str());
        } else if (args[i] == "--arguments") {
            // Takes everything that is left, so --registry has to come before --arguments.
            c.arguments.assign(args.begin() + long(i) + 1, args.end());
            break;
        }
    }
    // Stage 0, meaning none was given, and stage 1 both run the full table.
    const bool firstRun = c.registryStage <= 1;
    // Kept in the local form, so that on Windows paths joined straight onto the root carry the
    // prefix too.
    c.root = localPath(toUtf8(fs::temp_directory_path()) + "/kestrune-platformcheck-"
                       + std::to_string(processId()));
    // An earlier run that was cut short may have had the same process id and left its folder.
    removeTree(c.root);
    createFolder(c.root);

    std::vector<Case> cases(std::begin(CASES), std::end(CASES));
    const std::vector<Case> callers = callerCases();
    cases.insert(cases.end(), callers.begin(), callers.end());
    int passed = 0, failed = 0, notChecked = 0;
    for (const Case &k : cases) {
        if (!firstRun && !k.everyStage)
            continue;
        // Both are shared by all cases and filled by the check helpers, so each case has to start
        // with them empty.
        failures.clear();
        skipped.clear();
        try {
            k.run(c);
        } catch (const std::exception &e) {
            // An exception ends only its own case. It joins the failures already recorded there,
            // and the next case still runs.
            failures.push_back(std::string("raised: ") + e.what());
        }
        // A failure outweighs a skip: a case that failed a check before it gave up is reported as
        // failed.
        if (failures.empty() && !skipped.empty()) {
            ++notChecked;
            std::cout << "skip " << k.name << ": " << skipped << "\n";
        } else if (failures.empty()) {
            ++passed;
            std::cout << "ok   " << k.name << "\n";
        } else {
            ++failed;
            std::cout << "FAIL " << k.name << "\n";
            for (const auto &f : failures)
                std::cout << "       " << f << "\n";
        }
    }
    // Also clears what cases left behind after a failure or a skip.
    removeTree(c.root);
    std::cout << "platformcheck: " << passed << " passed, " << failed << " failed";
    if (notChecked)
        std::cout << ", " << notChecked << " skipped";
    std::cout << std::endl;
    // ctest reads a status other than 0 as a failed test.
    return failed == 0 ? 0 : 1;
}
