#include "veltrane/archive.h"

#include "platform/files.h"
#include "platform/names.h"
#include "platform/paths.h"
#include "remote/copyrecord.h"
#include "remote/desktop.h"
#include "text/printline.h"
#include "remote/tmpfilename.h"
#include "listing/utf8.h"
#include "docs/dockinds.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace archive {

namespace {

// Large enough that the per-call overhead of the ZIP reader does not count.
constexpr zip_uint64_t CHUNK = 1 << 20;

// Every character kept: an entry name may begin with U+FEFF.
QString qs(const std::string &s)
{
    return remote::textOfUtf8(s);
}

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

ZipPtr openArchive(const std::string &filename)
{
    int code = 0;
    // libzip takes UTF-8; the local form lifts Windows' 260-character limit.
    zip_t *z = zip_open(platform::toUtf8(platform::localPath(filename)).c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ArchiveError("Can not open archive " + filename + ": " + reason, filename);
    }
    return ZipPtr(z);
}

// The archive opens for reading and ends with a ZIP end record. Enough when
// its folder exists and nothing is extracted: reading the whole central
// directory costs about 10 microseconds an entry, far more than the listing.
void checkReadable(const std::string &filename)
{
    QFile f(qs(filename));
    if (!f.open(QIODevice::ReadOnly))
        throw ArchiveError("Can not open archive " + filename + ": " + f.errorString().toStdString(), filename);
    // The end record (22 bytes) plus the longest comment it may carry.
    const qint64 tail = std::min<qint64>(f.size(), 22 + 0xffff);
    f.seek(f.size() - tail);
    const QByteArray bytes = f.read(tail);
    if (bytes.size() != tail)
        throw ArchiveError("Can not open archive " + filename + ": " + f.errorString().toStdString(), filename);
    const auto u16 = [&](int at) { return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8; };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const qint64 start = f.size() - tail;
    const QByteArray signature("PK\x05\x06", 4);
    for (int at = bytes.lastIndexOf(signature); at >= 0; at = at > 0 ? bytes.lastIndexOf(signature, at - 1) : -1) {
        if (at + 22 > bytes.size() || at + 22 + qint64(u16(at + 20)) > bytes.size())
            continue;
        // The central directory lies before its end record (ZIP64 archives
        // keep their real figures elsewhere and write all ones here).
        const quint32 size = u32(at + 12), offset = u32(at + 16);
        if (size == 0xffffffff || offset == 0xffffffff || qint64(offset) + size <= start + at)
            return;
    }
    throw ArchiveError("Can not open archive " + filename + ": Not a zip archive", filename);
}

struct Entry {
    zip_uint64_t index;
    std::string name;
};

// Every entry in archive order; refuses, before anything is written, an
// archive with an entry that cannot be extracted.
std::vector<Entry> readEntries(zip_t *z, const std::string &filename)
{
    std::vector<Entry> entries;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ArchiveError("Can not read entry " + std::to_string(i) + " of archive " + filename + ": "
                               + zip_strerror(z), filename);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw ArchiveError("Can not extract archive " + filename + ": the entry " + st.name
                               + " is encrypted", filename);
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            throw ArchiveError("Can not extract archive " + filename + ": the entry " + st.name
                               + " uses an unsupported compression method ("
                               + std::to_string(st.comp_method) + ")", filename);
        entries.push_back({static_cast<zip_uint64_t>(i), st.name});
    }
    return entries;
}

// A local failure of one entry (a folder or file that can not be made or
// written): that entry is not written, the others are.
struct EntryNotWritten {
    std::string reason;
};

void makeFolders(const QString &root, const QString &relative)
{
    if (!QDir(root).mkpath(relative))
        throw EntryNotWritten{"can not create the folder " + QDir(root).filePath(relative).toStdString()};
}

// Streams one entry into its file. The file appears (replacing one of the
// same name) only when the entry was read whole and its checksum held, so a
// damaged entry neither leaves a broken file nor costs an earlier one. The
// entry goes first into a temporary file beside the target (tmpfilename:
// never too long where the target's name is not), made with the one join
// of a folder and a name.
// QSaveFile would do the same but syncs every file to disk, which makes
// archives of many small documents several times slower to unpack.
void extractFile(zip_t *z, const Entry &e, const std::filesystem::path &folder, const std::string &name,
                 const std::string &filename, std::vector<char> &buffer)
{
    const auto damaged = [&](const std::string &reason) {
        return ArchiveError("Can not extract " + e.name + " from archive " + filename + ": " + reason, filename);
    };
    ZipFilePtr in(zip_fopen_index(z, e.index, 0));
    if (!in)
        throw damaged(zip_strerror(z));
    const std::filesystem::path target = platform::inFolder(folder, name);
    const std::filesystem::path part = platform::inFolder(folder, remote::tmpfilename(name));
    QFile out(qs(platform::toUtf8(part)));
    const auto unwritten = [&](const std::string &reason) {
        return EntryNotWritten{"can not write " + platform::displayText(target) + ": " + reason};
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw unwritten(out.errorString().toStdString());
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            out.remove();
            throw damaged(zip_file_strerror(in.get()));
        }
        if (n == 0)
            break;
        if (out.write(buffer.data(), n) != n) {
            const std::string reason = out.errorString().toStdString();
            out.remove();
            throw unwritten(reason);
        }
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        const std::string reason = out.errorString().toStdString();
        out.remove();
        throw unwritten(reason);
    }
    try {
        platform::renameReplacing(part, target);
    } catch (const std::filesystem::filesystem_error &error) {
        out.remove();
        throw unwritten(error.code().message());
    }
}

// The paths that an extraction has filled, so that no entry overwrites
// another: by path (folded to one letter case where the system ignores
// it), whether it is a folder, and the entry that made it.
class Placed {
public:
    struct Place {
        bool folder;
        std::string entry;
    };

    // Why `relative` (parts joined by "/") can not be the entry `entry`
    // (a folder when `folder`): it, or a folder on its way, is taken.
    std::optional<std::string> clash(const QStringList &parts, bool folder) const
    {
        QString path;
        for (int i = 0; i < parts.size(); ++i) {
            path += (i ? QStringLiteral("/") : QString()) + parts[i];
            const bool last = i + 1 == parts.size();
            const auto it = m_places.find(key(path));
            if (it == m_places.end())
                continue;
            if (!last && !it->second.folder)
                return "the entry " + it->second.entry + " is a file where its folder " + path.toStdString()
                    + " goes";
            if (last && (!folder || !it->second.folder))
                return std::string(it->second.folder ? "a folder" : "a file") + " of that name comes from the entry "
                    + it->second.entry + (WINDOWS_PATHS ? " (Windows reads names in any letter case as one)" : "");
        }
        return std::nullopt;
    }
    void take(const QStringList &parts, bool folder, const std::string &entry)
    {
        QString path;
        for (int i = 0; i < parts.size(); ++i) {
            path += (i ? QStringLiteral("/") : QString()) + parts[i];
            m_places.emplace(key(path), Place{folder || i + 1 < parts.size(), entry});
        }
    }

private:
    // Each name of the path as the file system compares it.
    static std::string key(const QString &path)
    {
        const QStringList parts = path.split(QLatin1Char('/'));
        std::string joined;
        for (int i = 0; i < parts.size(); ++i)
            joined += (i ? "/" : "") + platform::nameKey(parts[i].toStdString(), WINDOWS_PATHS);
        return joined;
    }
    std::map<std::string, Place> m_places;
};

// Every entry that can be written into `dirname`; each one that can not is
// added to `failures` (its name after `prefix`), and printed.
void extractAll(zip_t *z, const std::vector<Entry> &entries, const QString &dirname, const std::string &filename,
                Placed &placed, std::vector<EntryFailure> &failures, const std::string &prefix = {})
{
    std::vector<char> buffer(CHUNK);
    const std::filesystem::path top = platform::localPath(dirname.toStdString());
    for (const Entry &e : entries) {
        const auto failed = [&](const std::string &cause) {
            failures.push_back({prefix + e.name, cause});
            remote::printLine("Not extracted from " + filename + ": " + e.name + ": " + cause);
        };
        const bool folder = !e.name.empty() && (e.name.back() == '/' || (WINDOWS_PATHS && e.name.back() == '\\'));
        const QStringList parts = qs(safeEntryPath(e.name)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty()) {
            if (!folder)
                failed("nothing is left of its path inside the folder");
            continue;
        }
        // Each name through the one join of a folder and a name: a name
        // that the system would read otherwise fails here, and alone.
        std::filesystem::path path = top;
        std::optional<std::string> refused;
        for (int i = 0; i + 1 < parts.size() && !refused; ++i) {
            try {
                path = platform::inFolder(path, parts[i].toStdString());
            } catch (const platform::UnusableName &bad) {
                refused = bad.what();
            }
        }
        if (!refused)
            if (const auto why = platform::nameProblem(parts.back().toStdString()))
                refused = platform::UnusableName(parts.back().toStdString(), *why).what();
        if (!refused)
            refused = placed.clash(parts, folder);
        if (refused) {
            failed(*refused);
            continue;
        }
        try {
            if (folder) {
                makeFolders(dirname, parts.join(QLatin1Char('/')));
            } else {
                if (parts.size() > 1)
                    makeFolders(dirname, parts.mid(0, parts.size() - 1).join(QLatin1Char('/')));
                extractFile(z, e, path, parts.back().toStdString(), filename, buffer);
            }
            placed.take(parts, folder, e.name);
        } catch (const EntryNotWritten &local) {
            failed(local.reason);
        }
    }
}

void createFolder(const QString &dirname, const std::string &filename)
{
    if (!QDir().mkdir(dirname))
        throw ArchiveError("Can not create folder " + dirname.toStdString() + " for archive " + filename);
}

// Top-level names of a folder as the file system lists them.
QStringList topLevel(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Unsorted);
}

// The archive's path without its final ".zip".
QString defaultFolder(const std::string &filename)
{
    const QString f = qs(filename);
    if (!f.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        throw ArchiveError("Not a ZIP archive name: " + filename);
    return f.chopped(4);
}

int lastSeparator(const QString &path)
{
    return WINDOWS_PATHS ? std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')))
                         : path.lastIndexOf(QLatin1Char('/'));
}

// A temporary name beside `folder` for it (`mark` tells one use from the
// other): tmpfilename of its name, so that a name at the limit still fits.
QString besideAs(const QString &folder, const std::string &mark)
{
    const int cut = lastSeparator(folder);
    return folder.left(cut + 1) + qs(remote::tmpfilename(mark + folder.mid(cut + 1).toStdString()));
}

// Every entry of the archive `filename` into `dirname` (created, one level,
// when missing), among what `placed` holds there already.
void unpackArchive(const std::string &filename, const QString &dirname, Placed &placed,
                   std::vector<EntryFailure> &failures, const std::string &prefix)
{
    ZipPtr z = openArchive(filename);
    const std::vector<Entry> entries = readEntries(z.get(), filename);
    if (!QFileInfo(dirname).isDir())
        createFolder(dirname, filename);
    extractAll(z.get(), entries, dirname, filename, placed, failures, prefix);
}

// Every entry into `dirname` (which exists), then the inner archives named
// after `base` in its top level, into the same folder; an inner archive's
// entry does not overwrite one of the outer archive either.
std::vector<EntryFailure> unpackInto(zip_t *z, const std::vector<Entry> &entries, const QString &dirname,
                                     const QString &base, const std::string &filename)
{
    Placed placed;
    std::vector<EntryFailure> failures;
    extractAll(z, entries, dirname, filename, placed, failures);
    // The base name's characters are pattern characters as they come;
    // classes such as \w cover every script, as in the tool's other patterns.
    const QRegularExpression inner(base + QLatin1String(".*\\.zip"), QRegularExpression::UseUnicodePropertiesOption);
    if (!inner.isValid())
        throw ArchiveError("Can not look for inner archives of " + filename + ": the name "
                           + base.toStdString() + " is not a valid pattern ("
                           + inner.errorString().toStdString() + ")");
    const QStringList names = topLevel(dirname);
    for (const QString &name : names) {
        const QString path = dirname + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile()
            && inner.match(name, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption)
                   .hasMatch())
            unpackArchive(path.toStdString(), dirname, placed, failures, name.toStdString() + ": ");
    }
    return failures;
}

// A folder being filled; removed with what it holds unless kept.
class PartFolder {
public:
    explicit PartFolder(QString path) : m_path(std::move(path)) {}
    ~PartFolder()
    {
        if (!m_kept)
            QDir(m_path).removeRecursively();
    }
    PartFolder(const PartFolder &) = delete;
    PartFolder &operator=(const PartFolder &) = delete;
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

void moveFolder(const QString &from, const QString &to, const std::string &filename)
{
    try {
        platform::renameReplacing(platform::localPath(from.toStdString()), platform::localPath(to.toStdString()));
    } catch (const std::filesystem::filesystem_error &e) {
        throw ArchiveError("Can not put the extraction of " + filename + " in place: " + e.what());
    }
}

// Puts the complete extraction `fresh` where the archive's extraction goes
// (`folder`), moving an older one out of the way first and removing it; an
// older one that is held where it is (a document of it open) stays, and
// the new one goes beside it under a numbered name. Gives the folder it
// went to, and in `held` the text that says why it is not `folder`.
QString placeExtraction(PartFolder &fresh, const QString &folder, const std::string &filename, std::string &held)
{
    const QFileInfo existing(folder);
    if (!existing.exists()) {
        moveFolder(fresh.path(), folder, filename);
        fresh.keep();
        return folder;
    }
    const QString older = besideAs(folder, "old ");
    if (existing.isDir()
        && platform::renameUnlessHeld(platform::localPath(folder.toStdString()),
                                      platform::localPath(older.toStdString()))) {
        moveFolder(fresh.path(), folder, filename);
        fresh.keep();
        QDir(older).removeRecursively();
        return folder;
    }
    const int cut = lastSeparator(folder);
    const std::string name = folder.mid(cut + 1).toStdString();
    const auto free = remote::freeNumberedName(folder.left(cut + 1).toStdString(), name);
    if (!free)
        throw ArchiveError("Can not extract archive " + filename + ": " + folder.toStdString()
                           + " can not be replaced, and the numbered names beside it are taken");
    const QString beside = folder.left(cut + 1) + qs(*free);
    moveFolder(fresh.path(), beside, filename);
    fresh.keep();
    held = name + (existing.isDir() ? " is in use" : " is taken by a file") + ": the new extraction is " + *free;
    return beside;
}

} // namespace

bool fileext(const std::string &path)
{
    const dockinds::DocKind kind = dockinds::kindOf(path);
    return kind.opens() && kind.kind != dockinds::Kind::WebPage;
}

bool isHtml(const std::string &path)
{
    return dockinds::kindOf(path).kind == dockinds::Kind::WebPage;
}

std::string extractionFolder(const std::string &filename)
{
    const QString folder = defaultFolder(filename);
    const auto copy = remote::readCopyRecord(platform::localPath(filename));
    if (copy && !copy->extraction.empty()) {
        const QString placed = folder.left(lastSeparator(folder) + 1) + qs(copy->extraction);
        if (QFileInfo(placed).isDir())
            return placed.toStdString();
    }
    return folder.toStdString();
}

std::string extractionBaseName(const std::string &filename)
{
    const QString folder = defaultFolder(filename);
    return folder.mid(lastSeparator(folder) + 1).toStdString();
}

std::string safeEntryPath(const std::string &entry, bool windowsRules)
{
    QString s = qs(entry);
    if (windowsRules) {
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (s.startsWith(QLatin1String("//"))) {
            // A network-share prefix: "//server/share/".
            QStringList parts = s.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            s = parts.mid(2).join(QLatin1Char('/'));
        } else if (s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].unicode() < 128 && s[0].isLetter()) {
            s.remove(0, 2);
        }
    }
    QStringList kept;
    const QStringList parts = s.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString part : parts) {
        if (windowsRules) {
            for (QChar &c : part)
                if (QStringLiteral(":<>|\"?*").contains(c))
                    c = QLatin1Char('_');
            while (part.endsWith(QLatin1Char('.')))
                part.chop(1);
        }
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        kept << part;
    }
    return kept.join(QLatin1Char('/')).toStdString();
}

std::vector<EntryFailure> unzip_to(const std::string &filename, const std::string &dirname)
{
    Placed placed;
    std::vector<EntryFailure> failures;
    unpackArchive(filename, qs(dirname), placed, failures, {});
    return failures;
}

std::string notWrittenText(const std::string &archiveName, const std::vector<EntryFailure> &failures)
{
    if (failures.empty())
        return {};
    // Cut on a character boundary.
    const auto cut = [](const std::string &text, std::size_t most) {
        if (text.size() <= most)
            return text;
        while (most > 0 && (static_cast<unsigned char>(text[most]) & 0xC0) == 0x80)
            --most;
        return text.substr(0, most) + "\u2026";
    };
    std::string text = std::to_string(failures.size()) + (failures.size() == 1 ? " entry of " : " entries of ")
        + archiveName + (failures.size() == 1 ? " was" : " were") + " not written: ";
    for (std::size_t i = 0; i < failures.size() && i < MAX_NAMED_FAILURES; ++i)
        text += (i ? "; " : "") + cut(failures[i].entry, 80) + " (" + cut(failures[i].cause, 160) + ")";
    if (failures.size() > MAX_NAMED_FAILURES)
        text += "; and " + std::to_string(failures.size() - MAX_NAMED_FAILURES) + " more";
    return text;
}

Unpacked unzip(const std::string &filename)
{
    const QString folder = defaultFolder(filename);
    const QString base = qs(extractionBaseName(filename));
    const std::filesystem::path copyPath = platform::localPath(filename);
    auto copy = remote::readCopyRecord(copyPath);
    if (!copy) {
        // An archive without a record of its fetch: whatever folder is there
        // is its extraction.
        const QFileInfo existing(folder);
        if (existing.isDir()) {
            checkReadable(filename);
            return {};
        }
        ZipPtr z = openArchive(filename);
        if (existing.exists())
            throw ArchiveError("Can not extract archive " + filename + ": " + folder.toStdString()
                               + " exists and is not a folder");
        const std::vector<Entry> entries = readEntries(z.get(), filename);
        createFolder(folder, filename);
        Unpacked unpacked;
        unpacked.notWritten = unpackInto(z.get(), entries, folder, base, filename);
        return unpacked;
    }
    // A copy that the explorer fetched: its record names its extraction
    // once that is complete; a copy fetched again has none yet.
    if (!copy->extraction.empty() && QFileInfo(qs(extractionFolder(filename))).isDir()) {
        checkReadable(filename);
        return {};
    }
    ZipPtr z = openArchive(filename);
    const std::vector<Entry> entries = readEntries(z.get(), filename);
    PartFolder fresh(besideAs(folder, ""));
    createFolder(fresh.path(), filename);
    Unpacked unpacked;
    unpacked.notWritten = unpackInto(z.get(), entries, fresh.path(), base, filename);
    z.reset();
    const QString placed = placeExtraction(fresh, folder, filename, unpacked.held);
    copy->extraction = placed.mid(lastSeparator(placed) + 1).toStdString();
    try {
        remote::writeCopyRecord(copyPath, *copy);
    } catch (const std::filesystem::filesystem_error &e) {
        // Unrecorded, the extraction is made again at the next open.
        remote::printLine("Can not keep the record of " + filename + ": " + e.what());
    }
    return unpacked;
}

namespace {

// The top-level names of `folder` that count as its entries.
QStringList countedEntries(const QString &folder)
{
    QStringList entries;
    const QStringList names = topLevel(folder);
    for (const QString &name : names)
        if (!dockinds::isSystemLitter(name.toStdString()))
            entries << name;
    return entries;
}

// The one document among `entries` named after the archive `stem`: the only
// one whose name begins with it, else the only one that is the stem and an
// extension. Empty when there is none, or no single one.
QString documentNamedAfter(const QString &folder, const QStringList &entries, const QString &stem)
{
    QStringList beginning, exact;
    for (const QString &entry : entries) {
        if (!entry.startsWith(stem, Qt::CaseInsensitive) || !QFileInfo(folder + QLatin1Char('/') + entry).isFile()
            || !dockinds::kindOf(entry.toStdString()).opens())
            continue;
        beginning << entry;
        if (entry.lastIndexOf(QLatin1Char('.')) == stem.size())
            exact << entry;
    }
    if (beginning.size() == 1)
        return beginning.front();
    return exact.size() == 1 ? exact.front() : QString();
}

} // namespace

docopen::OpenOutcome unzip_open(const std::string &filename, const MessageCallback &_msg)
{
    const Unpacked unpacked = unzip(filename);
    // The entries that count, through the folders that only wrap them.
    QString folder = qs(extractionFolder(filename));
    QStringList entries = countedEntries(folder);
    for (int depth = 0; depth < MAX_WRAPPING_FOLDERS && entries.size() == 1
                        && QFileInfo(folder + QLatin1Char('/') + entries.front()).isDir();
         ++depth) {
        folder += QLatin1Char('/') + entries.front();
        entries = countedEntries(folder);
    }

    docopen::OpenOutcome outcome;
    if (!unpacked.notWritten.empty())
        outcome.failures.push_back(
            notWrittenText(QFileInfo(qs(filename)).fileName().toStdString(), unpacked.notWritten));
    const auto openEntry = [&](const QString &entry) {
        remote::os_open_checked((folder + QLatin1Char('/') + entry).toStdString());
        outcome.opened.push_back({entry.toStdString(), dockinds::kindOf(entry.toStdString()).label});
    };
    bool openFolder = false;
    std::string folderNote;
    if (entries.size() <= MAX_OPENTDOCNUM) {
        const std::string text = "Opening (E): " + extractionBaseName(filename);
        if (_msg)
            _msg(text);
        else
            std::cout << text << std::endl;
        for (const QString &entry : entries) {
            const std::string name = entry.toStdString();
            const dockinds::DocKind kind = dockinds::kindOf(name);
            if (!QFileInfo(folder + QLatin1Char('/') + entry).isFile()) {
                openFolder = true;  // a folder of its own
            } else if (entry.startsWith(QLatin1String("~$"))) {
                outcome.notOpened.push_back({name, "an Office lock file"});
                openFolder = true;
            } else if (kind.opens()) {
                openEntry(entry);
            } else {
                outcome.notOpened.push_back({name, dockinds::notOpenedReason(kind)});
                openFolder = true;
            }
        }
        if (entries.isEmpty())
            outcome.notOpened.push_back({QFileInfo(qs(filename)).fileName().toStdString(), "it holds nothing to open"});
    } else {
        openFolder = true;
        folderNote = std::to_string(entries.size()) + " entries";
        const QString stem = QFileInfo(qs(filename)).fileName().chopped(4);
        const QString document = documentNamedAfter(folder, entries, stem);
        if (!document.isEmpty())
            openEntry(document);
    }
    if (openFolder)
        docopen::showFolder(folder.toStdString(), folderNote, outcome);
    return outcome;
}

} // namespace archive
