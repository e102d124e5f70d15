#pragma once
#include "net/http.h"
#include "net/proxysettings.h"
#include "remote/tmpfilename.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace remote {

using MessageCallback = std::function<void(const std::string &)>;
using ProgressCallback = std::function<void(int)>;

// Raised by a download whose cancel flag was set while its body arrived.
class TransferCancelled : public std::runtime_error {
public:
    explicit TransferCancelled(const std::string &what) : std::runtime_error(what) {}
};

// What both tools' downloads take beyond the file.
struct TransferOptions {
    // Checked for each chunk: a set flag aborts the transfer with
    // TransferCancelled.
    const std::atomic<bool> *cancel = nullptr;
    // The size text of the file's listing row, when known: any body outside
    // it fails (see listingMismatch()); it does not take the file's name,
    // and an older copy stays.
    std::string listedSize;
    // See RequestOptions::stallSeconds.
    long stallSeconds = STALL_SECONDS;
};

// What the explorer's download takes beyond those.
struct CnDownloadOptions : TransferOptions {
    // Whole percentages of the body received.
    ProgressCallback pBar;
    // The date text of the file's listing row. A copy fetched before is
    // reused only while the row still shows the date and size of its fetch
    // (FetchedCopy::current); without either text it is fetched again.
    std::string listedDate;
};

struct CnDownloadResult {
    enum class Outcome { Failed, Current, Fetched };
    Outcome outcome = Outcome::Failed;
    // The copy: the folder's text followed by the copy's name.
    std::string file;
    // Fetched beside an older copy of the file that could not be replaced
    // (a program holds it open): the text that says so.
    std::string held;

    explicit operator bool() const { return outcome != Outcome::Failed; }
};

// The explorer's download of one file into the folder `lfolder` (which ends
// with a separator). Each copy there has a record (copyrecord.h) of the
// remote file it is. A copy of this file that the listing's date and size
// still vouch for is reused without a request ("{name} already is
// downloaded"); one they do not is fetched again and replaced when the new
// body is complete, or, when the old one is held open, the new one goes
// beside it. A file of that name that is another remote file's copy, or
// that no record claims (an empty one excepted), stays as it is: the copy
// takes the next free numbered name ("Report (2).docx").
[[nodiscard]] CnDownloadResult cn_download(const ProxySettings &proxy, const std::string &url,
                                           const std::string &rfullpath, const std::string &lfolder,
                                           const MessageCallback &_msg = {}, const CnDownloadOptions &options = {});

// What the mirror's download takes beyond those.
struct DownloadOptions : TransferOptions {
    // `lfolder` is the file's full local path; else the folder that gets
    // the file's name (made, one level, when missing).
    bool localfp = false;
    // A file that was written gets the server's time.
    bool preserveMtime = false;
    // Replace the local file even when its size is the server's: the caller
    // knows that the file was revised.
    bool force = false;
    // Open a new connection (the last attempt met a closed kept-alive one).
    bool freshConnection = false;
    // The failure of a request that got no body goes to the result only;
    // the caller reports it (after its last attempt).
    bool quietFailure = false;
    // A body whose length the server did not vouch for (no Content-Length,
    // or a Content-Encoding that was not asked for) must have exactly the
    // size text `listedSize` before it takes the final name
    // (strictListingMismatch()). With this check, a missing Content-Length
    // does not keep a local file that the caller asked to replace.
    bool checkUnvouched = false;
    // Asked when the body is complete, just before it takes the final name:
    // a cause keeps it from there (a Failed result with that cause, not
    // worth another attempt) and leaves what is there as it is.
    std::function<std::optional<std::string>()> beforeCommit;
};

struct DownloadResult {
    enum class Outcome { Written, Kept, Failed };
    Outcome outcome = Outcome::Failed;
    // Failed: the request got no body; its cause and whether it is worth
    // another attempt (with the server's Retry-After, in seconds).
    std::string cause;
    bool transient = false;
    bool staleConnection = false;
    std::optional<long> retryAfter;
    // Written: the bytes that the file received.
    std::uint64_t bytes = 0;

    bool inPlace() const { return outcome != Outcome::Failed; }
};

// The mirror's download of one file to the path or into the folder
// `lfolder` (see DownloadOptions::localfp). A body is always written to a
// temporary file beside the target and renamed only when complete. Only a
// final 200 is a file: any other status, or a Content-Length that is no
// whole number, is a request that got no body. Such a request is a Failed
// result (reported unless quietFailure); a
// transfer that breaks off raises HttpError (see its kind), a cancel raises
// TransferCancelled, a local failure raises std::filesystem::filesystem_error;
// the temporary file is removed and any older copy stays in every case.
[[nodiscard]] DownloadResult download(const ProxySettings &proxy, const std::string &url,
                                      const std::string &rfullpath, const std::string &lfolder,
                                      const MessageCallback &_msg, const DownloadOptions &options);

} // namespace remote
