#include "veltrane/archive.h"

#include "remote/desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

namespace archive {

namespace {

const QStringList DOCUMENTS = {"doc", "docx", "ppt", "pptx", "pdf", "xlsx", "xls"};
const QStringList WEBPAGES = {"htm", "html"};
// Large enough that the per-call overhead of the ZIP reader does not count.
constexpr zip_uint64_t CHUNK = 1 << 20;

QString extension(const std::string &path)
{
    const QString p = QString::fromStdString(path);
    return p.mid(p.lastIndexOf('.') + 1).toLower();
}

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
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
    zip_t *z = zip_open(filename.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ArchiveError("Can not open archive " + filename + ": " + reason);
    }
    return ZipPtr(z);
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
                               + zip_strerror(z));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw ArchiveError("Can not extract archive " + filename + ": the entry " + st.name
                               + " is encrypted");
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            throw ArchiveError("Can not extract archive " + filename + ": the entry " + st.name
                               + " uses an unsupported compression method ("
                               + std::to_string(st.comp_method) + ")");
        entries.push_back({static_cast<zip_uint64_t>(i), st.name});
    }
    return entries;
}

void makeFolders(const QString &root, const QString &relative, const std::string &filename)
{
    if (!QDir(root).mkpath(relative))
        throw ArchiveError("Can not create folder " + QDir(root).filePath(relative).toStdString()
                           + " while extracting archive " + filename);
}

// Streams one entry into its file. The file appears only when the entry was
// read whole and its checksum held, so a damaged entry leaves nothing behind.
void extractFile(zip_t *z, const Entry &e, const QString &target, const std::string &filename,
                 std::vector<char> &buffer)
{
    const auto fail = [&](const std::string &reason) {
        return ArchiveError("Can not extract " + e.name + " from archive " + filename + ": " + reason);
    };
    ZipFilePtr in(zip_fopen_index(z, e.index, 0));
    if (!in)
        throw fail(zip_strerror(z));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw fail("can not write " + target.toStdString() + ": " + out.errorString().toStdString());
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            throw fail(zip_file_strerror(in.get()));
        if (n == 0)
            break;
        if (out.write(buffer.data(), n) != n)
            throw fail("can not write " + target.toStdString() + ": " + out.errorString().toStdString());
    }
    if (!out.commit())
        throw fail("can not write " + target.toStdString() + ": " + out.errorString().toStdString());
}

void extractAll(zip_t *z, const std::vector<Entry> &entries, const QString &dirname,
                const std::string &filename)
{
    std::vector<char> buffer(CHUNK);
    for (const Entry &e : entries) {
        const QString relative = qs(safeEntryPath(e.name));
        if (relative.isEmpty())
            continue;
        const bool folder = e.name.back() == '/' || (WINDOWS_PATHS && e.name.back() == '\\');
        if (folder) {
            makeFolders(dirname, relative, filename);
            continue;
        }
        const int slash = relative.lastIndexOf('/');
        if (slash > 0)
            makeFolders(dirname, relative.left(slash), filename);
        extractFile(z, e, dirname + "/" + relative, filename, buffer);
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

} // namespace

bool fileext(const std::string &path)
{
    return DOCUMENTS.contains(extension(path));
}

bool isHtml(const std::string &path)
{
    return WEBPAGES.contains(extension(path));
}

std::string extractionFolder(const std::string &filename)
{
    const QString f = qs(filename);
    if (!f.endsWith(".zip", Qt::CaseInsensitive))
        throw ArchiveError("Not a ZIP archive name: " + filename);
    return f.chopped(4).toStdString();
}

std::string extractionBaseName(const std::string &filename)
{
    const std::string folder = extractionFolder(filename);
    const auto slash = folder.find_last_of(WINDOWS_PATHS ? "/\\" : "/");
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

std::string safeEntryPath(const std::string &entry, bool windowsRules)
{
    QString s = qs(entry);
    if (windowsRules) {
        s.replace('\\', '/');
        if (s.startsWith("//")) {
            // A network-share prefix: "//server/share/".
            QStringList parts = s.split('/', Qt::SkipEmptyParts);
            s = parts.mid(2).join('/');
        } else if (s.size() >= 2 && s[1] == ':' && s[0].unicode() < 128 && s[0].isLetter()) {
            s.remove(0, 2);
        }
    }
    QStringList kept;
    const QStringList parts = s.split('/', Qt::SkipEmptyParts);
    for (QString part : parts) {
        if (windowsRules) {
            for (QChar &c : part)
                if (QStringLiteral(":<>|\"?*").contains(c))
                    c = '_';
            while (part.endsWith('.'))
                part.chop(1);
        }
        if (part.isEmpty() || part == "." || part == "..")
            continue;
        kept << part;
    }
    return kept.join('/').toStdString();
}

void unzip_to(const std::string &filename, const std::string &dirname)
{
    ZipPtr z = openArchive(filename);
    const std::vector<Entry> entries = readEntries(z.get(), filename);
    const QString dir = qs(dirname);
    if (!QFileInfo(dir).isDir())
        createFolder(dir, filename);
    extractAll(z.get(), entries, dir, filename);
}

void unzip(const std::string &filename)
{
    const QString folder = qs(extractionFolder(filename));
    const QString base = qs(extractionBaseName(filename));
    ZipPtr z = openArchive(filename);
    const QFileInfo existing(folder);
    if (existing.isDir())
        return;
    if (existing.exists())
        throw ArchiveError("Can not extract archive " + filename + ": " + folder.toStdString()
                           + " exists and is not a folder");
    const std::vector<Entry> entries = readEntries(z.get(), filename);
    createFolder(folder, filename);
    extractAll(z.get(), entries, folder, filename);
    z.reset();

    // The base name's characters are pattern characters as they come.
    const QRegularExpression inner(base + ".*\\.zip");
    if (!inner.isValid())
        throw ArchiveError("Can not look for inner archives of " + filename + ": the name "
                           + base.toStdString() + " is not a valid pattern ("
                           + inner.errorString().toStdString() + ")");
    const QStringList names = topLevel(folder);
    for (const QString &name : names) {
        const QString path = folder + "/" + name;
        if (QFileInfo(path).isFile()
            && inner.match(name, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption)
                   .hasMatch())
            unzip_to(path.toStdString(), folder.toStdString());
    }
}

void unzip_open(const std::string &filename, const MessageCallback &_msg)
{
    unzip(filename);
    const std::string folder = extractionFolder(filename);
    const QStringList entries = topLevel(qs(folder));
    bool openFolder = false;
    if (entries.size() <= MAX_OPENTDOCNUM) {
        const std::string text = "Opening (E): " + extractionBaseName(filename);
        if (_msg)
            _msg(text);
        else
            std::cout << text << std::endl;
        for (const QString &entry : entries) {
            const std::string name = entry.toStdString();
            if (fileext(name) && !entry.startsWith("~$"))
                remote::os_open(folder + "/" + name);
            else
                openFolder = true;
        }
    } else {
        openFolder = true;
    }
    if (openFolder)
        remote::os_open(QFileInfo(qs(folder)).absoluteFilePath().toStdString());
}

} // namespace archive
