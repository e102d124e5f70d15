#include "remote/download.h"
#include "platform/files.h"
#include "platform/names.h"
#include "remote/copyrecord.h"
#include "remote/localname.h"
#include "platform/paths.h"
#include "remote/filetime.h"
#include "net/http.h"
#include "text/printline.h"
#include "remote/sizetext.h"
#include "remote/tmpfilename.h"
#include "text/textutil.h"
#include "text/urlencode.h"
#include "text/ascii.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>


namespace fs = std::filesystem;

namespace remote {

namespace {

std::string fileNameOf(const std::string &rfullpath)
{
    const auto slash = rfullpath.rfind('/');
    return slash == std::string::npos ? rfullpath : rfullpath.substr(slash + 1);
}

// A Content-Length: decimal digits only, of a value that fits in 64 bits.
std::optional<std::uint64_t> wholeNumber(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) {
        if (!text::isAsciiDigit(c))
            return std::nullopt;
        const auto digit = std::uint64_t(c - '0');
        if (n > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

std::string badLengthText(const std::string &value, const std::string &fileurl)
{
    return "Content-Length is not a whole number of at most 64 bits (" + value + "): " + fileurl;
}

// Only a final 200 carries the file. Any other status (206 and its part of
// a file, 202 or 204 without one, a redirect that led nowhere, a status no
// standard knows) is a failure that names it.
bool carriesTheFile(const HttpResponse &r)
{
    return r.status == 200;
}


void say(const MessageCallback &cb, const std::string &text)
{
    if (cb)
        cb(text);
}

// The cause of the last failed file operation, as the system gave it.
std::error_code lastError()
{
    return errno ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error);
}

// The temporary file that receives a body beside its target. Until commit()
// has renamed it, destroying it removes it, so that a broken transfer never
// leaves a partial file behind, under the final name or any other.
class TempFile {
public:
    // In `folder`, named after the target's `name` (tmpfilename).
    TempFile(const fs::path &folder, const std::string &name, const std::atomic<bool> *cancel)
        : m_path(platform::inFolder(folder, tmpfilename(name))), m_cancel(cancel)
    {
        errno = 0;
        m_out.open(m_path, std::ios::binary | std::ios::trunc);
        if (!m_out)
            throw fs::filesystem_error("Can not create the temporary file", m_path,
                                       lastError());
    }
    ~TempFile()
    {
        if (m_committed)
            return;
        m_out.close();
        try {
            platform::removePath(m_path);
        } catch (const fs::filesystem_error &) {
            // The failure that got here is the one to report.
        }
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const fs::path &path() const { return m_path; }
    std::uint64_t received() const { return m_received; }

    void write(const char *data, std::size_t n)
    {
        if (m_cancel && m_cancel->load())
            throw TransferCancelled("Transfer cancelled: " + platform::toUtf8(m_path.filename()));
        errno = 0;
        m_out.write(data, std::streamsize(n));
        if (!m_out)
            throw fs::filesystem_error("Can not write the temporary file", m_path,
                                       lastError());
        m_received += n;
    }
    void close(std::optional<std::uint64_t> expected, const std::string &url)
    {
        errno = 0;
        m_out.close();
        if (!m_out)
            throw fs::filesystem_error("Can not write the temporary file", m_path,
                                       lastError());
        if (expected && *expected != m_received)
            throw HttpError("Transfer ended after " + std::to_string(m_received) + " of "
                                + std::to_string(*expected) + " bytes: " + url,
                            FailureKind::Broken);
    }
    // Puts the complete file under its final name, replacing what is there
    // in one step: no moment without a file under that name.
    void commit(const fs::path &target)
    {
        platform::renameReplacing(m_path, target);
        m_committed = true;
    }
    // The same, unless the file at `target` is held where it is (see
    // platform::renameUnlessHeld): then false, and the file stays here.
    bool commitUnlessHeld(const fs::path &target)
    {
        m_committed = platform::renameUnlessHeld(m_path, target);
        return m_committed;
    }

private:
    fs::path m_path;
    const std::atomic<bool> *m_cancel;
    std::ofstream m_out;
    std::uint64_t m_received = 0;
    bool m_committed = false;
};

RequestOptions fileRequest()
{
    RequestOptions o;
    o.acceptCompression = false;  // so that Content-Length is the file's size
    return o;
}

// The body of an error answer is read and dropped, so that the connection
// stays open for the next request (a retry, or the next file); a large one
// is not worth it and ends the connection.
constexpr std::size_t MAX_ERROR_BODY = 64 * 1024;

struct ErrorBodyTooLarge {};

struct ErrorBody {
    bool active = false;
    std::size_t bytes = 0;
    void take(std::size_t n)
    {
        bytes += n;
        if (bytes > MAX_ERROR_BODY)
            throw ErrorBodyTooLarge{};
    }
};

// Why a request got no body, and whether another attempt may succeed.
struct Refusal {
    std::string text;
    bool transient = false;
    bool stale = false;
    std::optional<long> retryAfter;

    static Refusal of(const HttpError &e)
    {
        Refusal r{e.what(), e.transient(), e.kind() == FailureKind::StaleReuse, std::nullopt};
        if (const auto *status = dynamic_cast<const HttpStatusError *>(&e))
            r.retryAfter = status->retryAfter();
        return r;
    }
};

// Sends the file request. A failure before the body began is returned (the
// file counts as not fetched); once the body has begun, or after a cancel,
// the failure is raised, and the temporary file goes with it.
std::optional<Refusal> fetchFile(const ProxySettings &proxy, const std::string &fileurl,
                                 const StreamHandlers &handlers, const std::atomic<bool> *cancel,
                                 bool freshConnection, long stallSeconds, const std::function<bool()> &bodyBegun)
{
    RequestOptions options = fileRequest();
    options.cancel = cancel;
    options.freshConnection = freshConnection;
    options.stallSeconds = stallSeconds;
    try {
        http_request(proxy, fileurl, options, handlers);
    } catch (const ErrorBodyTooLarge &) {
        // The error itself was noted when its headers came.
    } catch (const HttpError &e) {
        if (cancel && cancel->load())
            throw TransferCancelled(e.what());
        if (bodyBegun())
            throw;
        return Refusal::of(e);
    }
    return std::nullopt;
}

// What a download makes of the headers of a 200, its Content-Length read:
// receive the body, leave it unread (the local copy is current), or fail
// with a text without reading it.
struct Decision {
    enum Kind { Receive, Skip, Fail };
    Kind kind = Receive;
    std::string failure;
};

// One file request of either tool's download. A status other than 200, a
// Content-Length that is no whole number, or a refusal before the body
// began is `failure`; a body that was received is complete in `tmp`, its
// length checked against a Content-Length; a skipped body leaves both
// empty.
struct Transfer {
    std::optional<Refusal> failure;
    std::unique_ptr<TempFile> tmp;
    std::optional<std::uint64_t> length;
};

struct TransferRequest {
    fs::path folder;      // of the temporary file
    std::string tmpName;  // the target's name, that the temporary file's is made from
    const std::atomic<bool> *cancel = nullptr;
    bool freshConnection = false;
    long stallSeconds = STALL_SECONDS;
    std::function<Decision(const HttpResponse &, std::optional<std::uint64_t> length)> decide;
    // After each chunk of the body.
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> length)> progress;
};

Transfer transfer(const ProxySettings &proxy, const std::string &fileurl, const TransferRequest &request)
{
    Transfer t;
    ErrorBody errorBody;
    StreamHandlers handlers;
    handlers.onResponse = [&](const HttpResponse &r) {
        if (!carriesTheFile(r)) {
            t.failure = Refusal::of(r.statusError());
            errorBody.active = true;
            return true;
        }
        if (const auto header = r.header("Content-Length")) {
            t.length = wholeNumber(*header);
            if (!t.length) {
                // Nothing tells where the body ends: it is not read.
                t.failure = Refusal{badLengthText(*header, fileurl), false, false, std::nullopt};
                return false;
            }
        }
        const Decision d = request.decide(r, t.length);
        if (d.kind == Decision::Fail)
            t.failure = Refusal{d.failure, false, false, std::nullopt};
        if (d.kind != Decision::Receive)
            return false;
        t.tmp = std::make_unique<TempFile>(request.folder, request.tmpName, request.cancel);
        return true;
    };
    handlers.onChunk = [&](const char *data, std::size_t n) {
        if (errorBody.active)
            return errorBody.take(n);
        t.tmp->write(data, n);
        if (request.progress)
            request.progress(t.tmp->received(), t.length);
    };
    if (auto refused = fetchFile(proxy, fileurl, handlers, request.cancel, request.freshConnection,
                                 request.stallSeconds, [&t] { return bool(t.tmp); }))
        t.failure = refused;
    if (!t.failure && t.tmp)
        t.tmp->close(t.length, fileurl);
    return t;
}

// Creates the folder (one level) when it is missing. Named by its own text,
// not as the target's parent: a drive's root keeps its separator.
void ensureFolder(const std::string &lfolder)
{
    if (lfolder.empty())
        return;  // the current folder
    const fs::path folder = platform::localPath(lfolder);
    if (!platform::pathExists(folder))
        platform::createFolder(folder);
}

// Where the explorer's copy of a file goes in its folder.
struct CopyChoice {
    std::string name;      // of the copy
    bool current = false;  // the copy there is the file the listing shows
};

// Among the file's name and its numbered names (numberedName): a copy of
// this remote file that the listing vouches for; else the first copy of it,
// to be replaced; else the first name that is free (nothing there, or an
// empty file that no other file's record claims). The names are looked at
// up to the first one with neither a file nor a record.
std::optional<CopyChoice> chooseCopy(const std::string &lfolder, const std::string &name, const std::string &fileurl,
                                     const CnDownloadOptions &options)
{
    std::optional<std::string> ours, free;
    for (int n = 1; n <= MAX_COPIES; ++n) {
        const std::string candidate = numberedName(name, n);
        if (isRecordFolderName(candidate) || platform::nameProblem(candidate))
            continue;  // a numbered name may be too long
        const fs::path path = platform::inFolder(platform::localPath(lfolder), candidate);
        const auto info = platform::fileInfo(path);
        const auto record = readCopyRecord(path);
        const bool mine = record && record->url == fileurl;
        if (info && mine) {
            if (!info->isFolder && !info->isLink
                && record->fetched.current(options.listedDate, options.listedSize, info->size))
                return CopyChoice{candidate, true};
            if (!ours)
                ours = candidate;
            continue;
        }
        const bool empty = info && !info->isFolder && !info->isLink && info->size == 0 && !record;
        if ((!info || empty) && !free)
            free = candidate;
        if (!info && !record)
            break;
    }
    if (ours)
        return CopyChoice{*ours, false};
    if (free)
        return CopyChoice{*free, false};
    return std::nullopt;
}

} // namespace

CnDownloadResult cn_download(const ProxySettings &proxy, const std::string &url, const std::string &rfullpath,
                             const std::string &lfolder, const MessageCallback &_msg, const CnDownloadOptions &options)
{
    const ProgressCallback &pBar = options.pBar;
    const std::atomic<bool> *cancel = options.cancel;
    const std::string name = fileNameOf(rfullpath);
    CnDownloadResult result;
    const auto fail = [&](const std::string &cause) {
        const std::string text = "Can not download: " + (name.empty() ? rfullpath : name) + "\n  : " + cause;
        say(_msg, text);
        printLine(text);
        return result;
    };
    // Asked before anything is made: the name must stay inside the folder.
    if (const auto why = platform::nameProblem(name))
        return fail(platform::UnusableName(name, *why).what());
    ensureFolder(lfolder);
    const fs::path folder = platform::localPath(lfolder);
    const std::string fileurl = url + percent_encode(rfullpath);
    const auto choice = chooseCopy(lfolder, name, fileurl, options);
    if (!choice)
        return fail("there are " + std::to_string(MAX_COPIES) + " other files of that name in "
                    + platform::displayText(platform::localPath(lfolder)));
    if (choice->current) {
        say(_msg, choice->name + " already is downloaded");
        result.outcome = CnDownloadResult::Outcome::Current;
        result.file = lfolder + choice->name;
        return result;
    }
    const fs::path target = platform::inFolder(folder, choice->name);

    TransferRequest request;
    request.folder = folder;
    request.tmpName = choice->name;
    request.cancel = cancel;
    request.stallSeconds = options.stallSeconds;
    request.decide = [&](const HttpResponse &, std::optional<std::uint64_t> length) {
        if (!length)
            return Decision{Decision::Fail, "the response has no Content-Length header: " + fileurl};
        say(_msg, "Downloading: " + name + (choice->name == name ? " " : " as " + choice->name + " "));
        return Decision{};
    };
    request.progress = [&pBar](std::uint64_t received, std::optional<std::uint64_t> length) {
        // A server may announce 0 and still send a body; the size check at
        // the end rejects it, the progress must not divide by zero first.
        if (pBar && *length > 0)
            pBar(int(received * 100 / *length));
    };
    // A kept-alive connection that turns out closed, or holds what the last
    // answer left over, is no answer of the server: once more on a new one.
    Transfer t;
    for (const bool fresh : {false, true}) {
        request.freshConnection = fresh;
        t = transfer(proxy, fileurl, request);
        if (!t.failure || !t.failure->stale)
            break;
    }
    std::optional<std::string> failure;
    if (t.failure) {
        failure = t.failure->text;
    } else if (const auto mismatch = listingMismatch(t.tmp->received(), options.listedSize)) {
        // A whole body that is not the file (a page in its place) is a
        // failure like a refused request; the temporary file goes with it.
        failure = *mismatch + ": " + fileurl;
    }
    const std::unique_ptr<TempFile> &tmp = t.tmp;
    if (failure)
        return fail(*failure);

    // The complete body takes the copy's place; a copy held open stays, and
    // the new one goes beside it.
    std::string placed = choice->name;
    if (!tmp->commitUnlessHeld(target)) {
        const auto beside = freeNumberedName(lfolder, name);
        if (!beside)
            return fail(choice->name + " is in use, and there are " + std::to_string(MAX_COPIES)
                        + " other files of that name beside it");
        placed = *beside;
        tmp->commit(platform::inFolder(folder, placed));
        result.held = choice->name + " is in use: the new copy is " + placed;
        say(_msg, result.held);
    }
    const fs::path copy = platform::inFolder(folder, placed);
    try {
        writeCopyRecord(copy,
                        CopyRecord{fileurl, FetchedCopy{options.listedDate, options.listedSize, tmp->received()}, {}});
    } catch (const fs::filesystem_error &e) {
        // The copy is complete; without its record the next download of the
        // file puts a new copy beside it.
        printLine("Can not keep the record of " + platform::displayText(copy) + ": " + e.what());
    }
    result.outcome = CnDownloadResult::Outcome::Fetched;
    result.file = lfolder + placed;
    return result;
}

DownloadResult download(const ProxySettings &proxy, const std::string &url, const std::string &rfullpath,
                        const std::string &lfolder, const MessageCallback &_msg,
                        const DownloadOptions &options)
{
    const std::string name = fileNameOf(rfullpath);
    // The target is always a name in a folder, and its temporary file is
    // another in the same folder.
    fs::path folder;
    std::string targetName;
    if (options.localfp) {
        const fs::path given = platform::localPath(lfolder);
        folder = platform::localPath(platform::toUtf8(given) + "/..");
        targetName = platform::toUtf8(given.filename());
    } else {
        folder = platform::localPath(lfolder);
        targetName = name;
    }
    // A failure goes to the caller's messages, or else to standard output.
    const auto report = [&](const std::string &cause) {
        if (options.quietFailure)
            return;
        const std::string text = "Can not download: " + url + "\n - cause: " + cause;
        if (_msg)
            _msg(text);
        else
            printLine(text);
    };
    if (const auto why = platform::nameProblem(targetName)) {
        DownloadResult refused;
        refused.cause = platform::UnusableName(targetName, *why).what();
        report(refused.cause);
        return refused;
    }
    const fs::path target = platform::inFolder(folder, targetName);
    if (!options.localfp)
        ensureFolder(lfolder);

    const std::string fileurl = url + percent_encode(rfullpath);
    std::string lastModified;
    bool unvouched = false;
    std::uint64_t keptSize = 0;
    TransferRequest request;
    request.folder = folder;
    request.tmpName = targetName;
    request.cancel = options.cancel;
    request.freshConnection = options.freshConnection;
    request.stallSeconds = options.stallSeconds;
    request.decide = [&](const HttpResponse &r, std::optional<std::uint64_t> length) {
        lastModified = r.header("Last-Modified").value_or("");
        const auto remoteSize = r.header("Content-Length");
        const auto encoding = r.header("Content-Encoding");
        // Nothing was asked for, so any encoding but "identity" leaves the
        // bytes on disk different from the file, whatever the length says.
        unvouched = !remoteSize || (encoding && lower(trim(*encoding)) != "identity" && !trim(*encoding).empty());
        if (platform::pathExists(target)) {
            const std::uint64_t localSize = platform::fileSize(target);
            if (options.force) {
                say(_msg, "Overriding " + name + " : revised on the server");
            } else if (!remoteSize && !options.checkUnvouched) {
                say(_msg, "Skipping " + name);
                say(_msg, "  Content-Length is not avilable: " + name);
                keptSize = localSize;
                return Decision{Decision::Skip, {}};
            } else if (!remoteSize) {
                say(_msg, "Overriding " + name + " : Content-Length is not available, l(" + std::to_string(localSize)
                              + ")");
            } else if (localSize == *length && !unvouched) {
                say(_msg, "Skipping " + name);
                keptSize = localSize;
                return Decision{Decision::Skip, {}};
            } else {
                say(_msg, "Overriding " + name + " : size mismatch l(" + std::to_string(localSize) + ") != r("
                              + *remoteSize + ")");
            }
        } else {
            say(_msg, "Downloading: " + name);
        }
        return Decision{};
    };
    const Transfer t = transfer(proxy, fileurl, request);
    const std::optional<Refusal> &failure = t.failure;
    const std::unique_ptr<TempFile> &tmp = t.tmp;

    DownloadResult result;
    if (failure) {
        result.cause = failure->text;
        result.transient = failure->transient;
        result.staleConnection = failure->stale;
        result.retryAfter = failure->retryAfter;
        report(failure->text);
        return result;
    }
    if (!tmp) {
        result.outcome = DownloadResult::Outcome::Kept;
        result.bytes = keptSize;
        return result;
    }

    if (unvouched && options.checkUnvouched) {
        if (const auto mismatch = strictListingMismatch(tmp->received(), options.listedSize))
            throw HttpError(*mismatch + ": " + fileurl);
    }
    if (const auto mismatch = listingMismatch(tmp->received(), options.listedSize))
        throw HttpError(*mismatch + ": " + fileurl);
    // The time goes on the complete body before it takes the final name, so
    // a file under that name never shows the time of its writing. A time
    // text that can not be read still leaves the complete file in place.
    std::exception_ptr timeError;
    if (options.preserveMtime && !lastModified.empty()) {
        try {
            updatefiletime(platform::toUtf8(tmp->path()), lastModified);
        } catch (...) {
            timeError = std::current_exception();
        }
    }
    if (options.beforeCommit) {
        if (auto why = options.beforeCommit()) {
            result.cause = std::move(*why);
            return result;  // the temporary file goes with `tmp`
        }
    }
    result.bytes = tmp->received();
    tmp->commit(target);
    if (timeError)
        std::rethrow_exception(timeError);
    result.outcome = DownloadResult::Outcome::Written;
    return result;
}

} // namespace remote
