// The code that hands paths, times, names and registry reads to the layer,
// where it needs neither Qt nor libcurl: the mirror's local side, the file
// times, the per-user folder, the desktop's open, proxy discovery's registry
// seam and the launcher's command line.
#include "checks.h"

#include "cmdline/cmdline.h"
#include "mirror/failurereport.h"
#include "mirror/localtree.h"
#include "platform/names.h"
#include "platform/system.h"
#include "remote/copyrecord.h"
#include "remote/desktop.h"
#include "remote/tmpfilename.h"
#include "remote/filetime.h"
#include "remote/userdata.h"
#include "winproxy/bounded.h"
#include "winproxy/registry.h"

#include <algorithm>

namespace platformcheck {

namespace {

// 2023-04-30 12:34:56 UTC.
constexpr std::int64_t APRIL_30 = 1682858096;
// No process has this id: above Windows' ids and above POSIX's pid_t.
const std::string NO_SUCH_PROCESS = "4294967290";

// Takes a copy so that a listing can be passed straight in; sorting makes the comparison
// independent of the order in which the file system lists names.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Gives -1 when nothing is at the path, so a missing file shows up as a failed comparison and no
// empty optional is read.
std::int64_t modificationTime(const std::string &path)
{
    const auto info = fileInfo(localPath(path));
    return info ? info->modificationTime : -1;
}

// Reads the same key twice, through discovery's interface and straight from the layer, and
// compares the two as text. A key that can not be read counts as an empty set of values, so both
// sides agree where there is no registry.
void registrySeam(const Context &)
{
    const RegistryValues seam = winproxy::currentUserRegistry().readValues(IE_SETTINGS);
    const RegistryValues layer = readCurrentUserKey(IE_SETTINGS).value_or(RegistryValues());
    std::vector<std::string> got, want;
    for (const auto &[name, value] : seam)
        got.push_back(name + " " + describe(value));
    for (const auto &[name, value] : layer)
        want.push_back(name + " " + describe(value));
    checkEqual(joined(got), joined(want), "the values that discovery reads");
    check(!IS_WINDOWS || seam.count("proxyenable"), "ProxyEnable among them, in any letter case");
}

// A destination folder given as people type it ("/" between the parts, a
// non-ASCII name), deeper than 260 characters.
void mirrorLocalSide(const Context &c)
{
    const std::string level(100, 'M');
    const std::string folder = toUtf8(c.root) + "/mirror/" + level + "1/" + level + "2/" + GOTEBORG;
    check(displayText(localPath(folder)).size() > 260, "the folder is long");
    createFolders(localPath(folder));
    checkEqual(localtree::writeProbe(localPath(folder)).value_or("taken"), "taken", "the folder takes files");
    check(localtree::foldsLetterCase(localPath(folder)) == IS_WINDOWS,
          IS_WINDOWS ? "Windows takes names in any letter case for one" : "letter case counts in the folder");

    remote::updatefoldertime(folder, "2023/04/30 12:34");
    checkEqual(modificationTime(folder), APRIL_30 - 56, "the folder's date");

    // Leftovers of a run that was killed go; this process's own stay, as do
    // other files and a folder of that name.
    const std::string stale = "a.doc__ZRK" + NO_SUCH_PROCESS + "_1_0430153012";
    const std::string own = "b.doc__ZRK" + std::to_string(processId()) + "_1_0430153012";
    for (const std::string &name : {stale, own, std::string("c.doc")})
        writeFile(localPath(folder + "/" + name), "part");
    createFolder(localPath(folder + "/d__ZRK" + NO_SUCH_PROCESS + "_1_0430153012"));
    checkEqual(localtree::removeStaleTemporaries(localPath(folder)), 1, "stale temporaries removed");
    checkEqual(joined(sorted(folderEntries(localPath(folder)))),
               joined({own, "c.doc", "d__ZRK" + NO_SUCH_PROCESS + "_1_0430153012"}), "what stays");

    const MirrorFailure failure{MirrorFailure::Kind::File, "/ftp/x/" + TOKYO + ".doc", folder + "/" + TOKYO + ".doc",
                                "refused", "/" + TOKYO + ".doc"};
    const std::string report = writeFailureReport(folder + "/reports", "https://h.example/ftp/x", folder, {failure});
    check(report.rfind("\\\\?\\", 0) == std::string::npos, "the report's path is for people: " + report);
    check(readFile(localPath(report)).find("file   /ftp/x/" + TOKYO + ".doc\n") != std::string::npos,
          "the report names the file");
    checkEqual(folderEntries(localPath(folder + "/reports")).size(), size_t(1), "no part file left");
    removeTree(under(c.root, "mirror"));
}

// A name at the limit (in bytes, and in characters of three bytes each)
// gets a temporary name that fits beside it, known as a temporary one, in
// a folder deeper than 260 characters.
void temporaryNames(const Context &c)
{
    const fs::path folder = under(c.root, "tmpnames/" + std::string(150, 'T') + "/" + std::string(150, 'U'));
    createFolders(folder);
    std::string wide;
    while (nameLength(wide + TOKYO.substr(0, 3)) <= MAX_NAME_LENGTH)
        wide += TOKYO.substr(0, 3);
    for (const std::string &name : {std::string(MAX_NAME_LENGTH, 'n'), wide, GOTEBORG + ".doc"}) {
        const std::string tmp = remote::tmpfilename(name);
        check(!nameProblem(tmp), "[" + tmp + "] is a name: " + nameProblem(tmp).value_or(""));
        check(localtree::temporaryOwner(tmp) == processId(), "[" + tmp + "] is known as this process's temporary");
        check(tmp.compare(0, 8, name, 0, 8) == 0, "[" + tmp + "] begins as the name does");
        if (!makeableHere(name))
            continue;
        writeFile(inFolder(folder, tmp), "part");
        writeFile(inFolder(folder, name), "whole");
        check(pathExists(inFolder(folder, tmp)) && pathExists(inFolder(folder, name)),
              "[" + name + "] and its temporary written beside each other");
    }
    check(remote::tmpfilename("a.doc").rfind("a.doc__ZRK", 0) == 0, "a short name is kept whole");
    removeTree(under(c.root, "tmpnames"));
}

// Prefixed paths with "/" in them, and network paths, reach Windows in the
// form that it takes.
void fileTimes(const Context &c)
{
    writeFile(under(c.root, "times-given.txt"), "x");
    const std::string prefix = IS_WINDOWS ? "\\\\?\\" : "";
    const std::string given = prefix + displayText(c.root) + "/sub/../times-given.txt";
    remote::updatemtime(given, remote::DateTime{2023, 4, 30, 12, 34, 56});
    checkEqual(modificationTime(given), APRIL_30, "time through a prefixed path with \"/\"");
    if (IS_WINDOWS)
        checkRaises([] { remote::updatemtime("\\\\kestrune-nowhere\\share\\x.doc", {}); },
                    "\\\\kestrune-nowhere\\share\\x.doc", "a network path keeps its server");
}

void perUserFolder(const Context &c)
{
    const std::string appdata = toUtf8(c.root) + "/J\u00f6rg/AppData";
    createFolders(localPath(appdata));
    EnvVar a("APPDATA", appdata);
    // The result keeps the "/" of the given text and ends in one, so callers can append a file
    // name directly.
    checkEqual(remote::userDataFolder(), appdata + "/Kestrune/", "the program's folder");
    check(isFolder(localPath(appdata + "/Kestrune")), "made");
    checkEqual(remote::ensuredFolder(appdata + "/Kestrune/" + TOKYO + "/"), appdata + "/Kestrune/" + TOKYO + "/",
               "a folder inside");
    check(isFolder(localPath(appdata + "/Kestrune/" + TOKYO)), "made too");
    writeFile(localPath(appdata + "/Kestrune/file"), "x");
    // Here the path exists but is a file; the folder can not be made and the error must say so.
    checkRaises([&] { remote::ensuredFolder(appdata + "/Kestrune/file/"); }, "Not a folder", "a file in the way");
}

void desktopOpen(const Context &c)
{
    const std::string missing = toUtf8(c.root) + "/" + GOTEBORG + ".doc";
    // Turns an attempt to open into text: the error's message, or "opened" when nothing was
    // raised, so that an unexpected success fails the comparison. Exceptions of other types pass
    // through to main, which reports them.
    const auto failure = [](auto open) -> std::string {
        try {
            open();
        } catch (const remote::DesktopError &e) {
            return e.what();
        }
        return "opened";
    };
    remote::Desktop &desktop = remote::systemDesktop();
#ifdef _WIN32
    const std::string want = "Can not open " + displayText(localPath(missing)) + ": no such file or folder";
    checkEqual(failure([&] { desktop.openPath(missing); }), want, "unchecked");
    checkEqual(failure([&] { desktop.openPathChecked(missing); }), want, "checked");
#else
    // With PATH reduced to the run's own folder no opener program can be found, so nothing is
    // launched on the machine that runs the checks.
    EnvVar path("PATH", toUtf8(c.root));
    const std::string text = failure([&] { desktop.openPathChecked(missing); });
    check(text.find("could not be started") != std::string::npos, "no opener: " + text);
#endif
}

// The explorer's records of its copies: a folder of their own, hidden on
// Windows, whose files are written anew in place.
void copyRecords(const Context &c)
{
    const fs::path folder = under(c.root, "copies");
    createFolder(folder);
    const fs::path copy = inFolder(folder, GOTEBORG + ".doc");
    writeFile(copy, "copy");
    for (const std::string date : {"2023/04/30 12:34", "2023/05/01 08:00"}) {
        remote::CopyRecord record;
        record.url = "https://h.example/ftp/" + GOTEBORG + ".doc";
        record.fetched = remote::FetchedCopy{date, "4", 4};
        remote::writeCopyRecord(copy, record);
        const auto read = remote::readCopyRecord(copy);
        check(read && read->fetched.date == date, "the record written as of " + date);
    }
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(inFolder(folder, remote::RECORD_FOLDER).c_str());
    check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN), "the records' folder is hidden");
#endif
    removeTree(folder);
}

} // namespace

// Work that a bounded child runs: what it answers, and how it may fail.
const std::vector<BoundedCase> &boundedCases()
{
    static const std::vector<BoundedCase> cases = {
        {"--bounded-echo", [](const std::string &in) { return "echo:" + in; }},
        {"--bounded-raise", [](const std::string &) -> std::string { throw std::runtime_error("x"); }},
        // Leaves its process id in the file named by the input, then never ends.
        {"--bounded-spin", [](const std::string &in) -> std::string {
             writeFile(fromUtf8(in), std::to_string(processId()));
             for (volatile unsigned long long n = 0;; n = n + 1) {
             }
         }},
    };
    return cases;
}

namespace {

const winproxy::BoundedWork &boundedWork(const std::string &option)
{
    for (const auto &c : boundedCases())
        if (c.option == option)
            return c.work;
    throw std::logic_error("no such bounded case: " + option);
}

// The child of a proxy script: an answer both ways larger than a pipe
// holds, a failure, and a loop ended at its deadline with its process.
void boundedChild(const Context &c)
{
    using namespace std::chrono_literals;
    std::string why;
    const std::string big(300 * 1024, 's');
    checkEqual(winproxy::runBounded("--bounded-echo", boundedWork("--bounded-echo"), big, 20s, why)
                   .value_or("nothing").size(),
               big.size() + 5, "the answer to a large input: " + why);
    checkEqual(winproxy::runBounded("--bounded-raise", boundedWork("--bounded-raise"), "", 20s, why)
                   .value_or("answered"), "answered", "a failure gives no answer");
    checkEqual(why, winproxy::ENDED_ABNORMALLY + " (exit status 2)", "a failure says so");
    const fs::path pidFile = under(c.root, "spinning.pid");
    check(!winproxy::runBounded("--bounded-spin", boundedWork("--bounded-spin"), toUtf8(pidFile), 2s, why),
          "a loop gives no answer");
    checkEqual(why, std::string("no answer within 2 s"), "a loop says so");
    const std::string pid = readFile(pidFile);
    check(!pid.empty(), "the loop ran in a process");
    check(pid.empty() || !processAlive(std::stoull(pid)), "the loop's process is gone: " + pid);
    removePath(pidFile);
}

void launcherArguments(const Context &c)
{
    // The arguments have to be handed over before they are asked for. The names are then compared
    // with UTF-8 constants, whatever encoding argv itself has.
    cmdline::setProcessArguments(c.argc, c.argv);
    const std::vector<std::string> &all = cmdline::processArguments();
    const auto given = std::find(all.begin(), all.end(), "--arguments");
    check(given != all.end(), "--arguments kept");
    if (given != all.end())
        checkEqual(joined(std::vector<std::string>(given + 1, all.end())), joined({GOTEBORG, TOKYO}), "as UTF-8");
}

} // namespace

std::vector<Case> callerCases()
{
    return {
        {"registry values through proxy discovery's seam", registrySeam, true},
        {"the mirror's local side in a folder over 260 characters", mirrorLocalSide, false},
        {"temporary names beside names at the limit", temporaryNames, false},
        {"file times through prefixed and network paths", fileTimes, false},
        {"the program's per-user folders", perUserFolder, false},
        {"the desktop's open of a missing file", desktopOpen, false},
        {"the explorer's records of its copies", copyRecords, false},
        {"work in a bounded child", boundedChild, false},
        {"the launcher's command line", launcherArguments, false},
    };
}

} // namespace platformcheck
