// The copy phase: workers fetch the files of the tree that are not in place.
#include "mirror/mirror.h"

#include "mirror/mutil.h"
#include "mirror/onename.h"
#include "mirror/ownfiles.h"
#include "mirror/workerthreads.h"
#include "platform/files.h"
#include "platform/names.h"
#include "platform/paths.h"
#include "text/printline.h"
#include "text/urlencode.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using Tree::FileNode;

namespace {

// How often the record of fetched files is written while files arrive.
constexpr auto RECORD_FLUSH = std::chrono::milliseconds(200);

// Counts the bytes that do not continue a UTF-8 character, which are those not of the form
// 10xxxxxx: "é" is C3 A9, where C3 counts and A9 does not, so the result is 1.
std::size_t characters(const std::string &utf8)
{
    return std::size_t(std::count_if(utf8.begin(), utf8.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// The order is fixed: first folder pass, record, job list, workers, second folder pass, end text,
// report. A stop or a missing tree at the start returns without a report, while a fatal error
// still gets one through endRun().
void Mirror::copy(const std::string &lfolder_, ProgressCallback progress)
{
    p2 = std::move(progress);
    lfolder = lfolder_;
    if (shouldstop || !m_tree)
        return;
    if (fatalError()) {
        endRun();
        return;
    }
    foldersync(true);
    if (fatalError()) {
        endRun();
        return;
    }
    // A problem with the record is printed and the copy goes on.
    if (const auto why = m_record.open(platform::localPath(lfolder), baseurl + rfolder))
        remote::printLine(*why);

    // The files of this run, in walk order; those below a folder that the
    // folder pass left alone fail at once, except that those below a twin
    // folder are not counted apart: its one failure stands for them, and a
    // retry takes them up with it.
    std::vector<FileNode *> queue;
    std::vector<std::pair<FileNode *, std::string>> unreachable;
    std::vector<const Tree::Node *> inTwins;
    const auto insideTwin = [this](const Tree::Node &node) {
        for (const Tree::Node *n = node.parent; n; n = n->parent)
            if (m_twinFolders.count(n))
                return true;
        return false;
    };
    for (FileNode *f : m_tree->files()) {
        if (m_retrying && !m_retryFiles.count(f) && !m_newFiles.count(f))
            continue;
        std::string cause;
        if (!insideSkipped(*f, &cause))
            queue.push_back(f);
        else if (insideTwin(*f))
            inTwins.push_back(f);
        else
            unreachable.emplace_back(f, cause);
    }
    // Files inside twin folders are left out of the total: 100 queued, 3 unreachable and 5 in
    // twins give 103.
    const int n = int(queue.size() + unreachable.size());
    statusmsg("Downloading " + std::to_string(n) + " files");
    {
        // n_failedFolders is not reset, since folders that failed before this point belong in the
        // end count. The files in twins go straight into m_failedFiles, so that a retry finds them
        // without fail() listing each one.
        std::lock_guard<std::mutex> g(lock);
        n_total = n;
        n_downloaded = 0;
        n_failed = 0;
        n_new = 0;
        n_changed = 0;
        n_upToDate = 0;
        m_copied = true;
        m_arrived.clear();
        m_unlistedArrived = 0;
        download_q = std::move(queue);
        m_nextFile = 0;
        m_fileRetries.clear();
        m_inFlight = 0;
        m_failedFiles.insert(m_failedFiles.end(), inTwins.begin(), inTwins.end());
    }
    // Has to follow the block above: finishFile() divides by n_total, and a later reset of
    // n_failed would lose these failures.
    for (const auto &[file, cause] : unreachable) {
        fail(MirrorFailure{MirrorFailure::Kind::File, remotePathOf(*file), localPathOf(*file),
                           "not fetched: " + cause, file->fullpath()},
             file);
        finishFile(false);
    }
    hire_downloaders(NUM_WORKERS);
    m_record.close();

    // The second pass comes before the end text, so that what fails in it
    // counts too.
    foldersync(false);
    int done = 0, total = 0, failures = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        done = n_downloaded;
        total = n_total;
        failures = n_failed + n_failedFolders;
    }
    const std::string counts = "Downloading files [" + std::to_string(done) + "/" + std::to_string(total) + "]";
    // Comparing done with total is not enough, because folders are not part of total: 5 of 5 files
    // in place with 1 failed folder is still an end with 1 failure.
    if (done == total && failures == 0)
        statusmsg(counts + ": Completed");
    else
        statusmsg(counts + ": Ended with " + std::to_string(failures) + " failures");
    // With a failed file the percentage from finishFile() stays below 100, so the progress is
    // brought to its end here.
    if (p2)
        p2(100);
    endRun();
}

void Mirror::hire_downloaders(int n)
{
    // This thread writes the record while the workers fetch.
    runThreads(n, [this] { download_work(); }, [this] { m_record.flush(); }, RECORD_FLUSH);
}

// Hands out first attempts before retries, and retries by due time. A worker may leave only when
// the queue is used up, no retry is waiting and nothing is in flight, because a file in flight can
// still add a retry.
bool Mirror::takeFileJob(FileJob &job)
{
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
        if (shouldstop)
            return false;
        const auto now = Clock::now();
        if (m_nextFile < download_q.size()) {
            job = FileJob{download_q[m_nextFile++]};
        } else if (!m_fileRetries.empty() && m_fileRetries.begin()->due <= now) {
            job = m_fileRetries.begin()->job;
            m_fileRetries.erase(m_fileRetries.begin());
        } else if (m_fileRetries.empty() && m_inFlight == 0) {
            return false;
        } else {
            // A file in flight may yet come back for another attempt.
            auto until = now + JOB_WAIT;
            // A retry due in 120 ms shortens the wait from 500 ms to 120.
            if (!m_fileRetries.empty())
                until = std::min(until, m_fileRetries.begin()->due);
            m_wakeDownloaders.wait_until(g, until);
            continue;
        }
        // Raised under the same lock that removed the job, so that no other worker sees empty
        // queues and nothing in flight while this file is still open.
        ++m_inFlight;
        return true;
    }
}

void Mirror::download_work()
{
    FileJob job;
    while (takeFileJob(job)) {
        download_file(job);
        {
            // Lowered only after download_file() has returned: a retry it scheduled is in
            // m_fileRetries by then, so the end condition of takeFileJob() can not hold too early.
            // The notice that follows lets idle workers test that condition again.
            std::lock_guard<std::mutex> g(lock);
            --m_inFlight;
        }
        m_wakeDownloaders.notify_all();
    }
    int done = 0, total = 0, failures = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        done = n_downloaded;
        total = n_total;
        failures = n_failed + n_failedFolders;
    }
    if (done == total && failures == 0) {
        statusmsg("Downloading files [" + std::to_string(done) + "/" + std::to_string(total) + "]: Completed");
        if (p2)
            p2(100);
    }
    if (shouldstop)
        statusmsg("Downloading stopped");
}

// m_reportOrder is taken before lock and held through the callbacks, while lock is released before
// them. Only files in place move the percentage: 7 of 8 gives 87, as the fraction is cut off.
// n_total must not be zero, which holds because each caller finishes a file that was counted into
// it.
void Mirror::finishFile(bool inPlace)
{
    std::lock_guard<std::mutex> ordered(m_reportOrder);
    int done = 0, total = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        ++(inPlace ? n_downloaded : n_failed);
        done = n_downloaded;
        total = n_total;
    }
    if (p2)
        p2(int(double(done) / double(total) * 100));
    statusmsg("Downloading files [" + std::to_string(done) + "/" + std::to_string(total) + "]");
}

void Mirror::fileCurrent()
{
    {
        std::lock_guard<std::mutex> g(lock);
        ++n_upToDate;
    }
    finishFile(true);
}

// The list stops growing at MAX_LISTED, the counters do not; finishFile() adds the file to
// n_downloaded as well.
void Mirror::fileArrived(const FileNode &file, bool changed)
{
    {
        std::lock_guard<std::mutex> g(lock);
        ++(changed ? n_changed : n_new);
        if (m_arrived.size() < CopyOutcome::MAX_LISTED)
            m_arrived.push_back(ArrivedFile{file.fullpath(), localPathOf(file), changed});
        else
            ++m_unlistedArrived;
    }
    finishFile(true);
}

// `raised` marks a failure that came as an exception; it also gets an error status and printed
// details. fail() lists the file and keeps it for a retry, then finishFile() counts it, so both
// calls are needed.
void Mirror::fileFailed(const FileNode &file, const std::string &cause, bool raised)
{
    const std::string lpath = localPathOf(file);
    const MirrorFailure failure{MirrorFailure::Kind::File, remotePathOf(file), lpath, cause, file.fullpath()};
    if (raised) {
        statusmsg("ERROR: " + cause);
        std::string absolute = lpath;
        try {
            absolute = platform::displayText(platform::localPath(lpath));
        } catch (const fs::filesystem_error &) {
            // The length of the text as given, then.
        }
        remote::printLine("    abspath len = " + std::to_string(characters(absolute)));
        remote::printLine(failureLine(failure));
    }
    fail(failure, &file);
    finishFile(false);
}

// The first failure arrives with attempt 0, is announced and timed as retry 1, and goes back into
// the set with attempt 1. The notice makes waiting workers work out their wait again, since this
// retry may be due sooner than the one they wait for.
void Mirror::scheduleFileRetry(FileJob job, const std::string &cause, std::optional<long> retryAfter, bool stale)
{
    const auto delay = m_retry.delay(job.attempt + 1, retryAfter, stale);
    showmsg("Retrying " + remotePathOf(*job.file) + " in " + RetryPolicy::waitText(delay) + " ("
            + RetryPolicy::attemptText(job.attempt + 1) + "): " + cause);
    ++job.attempt;
    job.fresh = stale;
    {
        std::lock_guard<std::mutex> g(lock);
        m_fileRetries.insert(Delayed<FileJob>{Clock::now() + delay, job});
    }
    m_wakeDownloaders.notify_all();
}

// Each call ends in one of four ways: the file is in place, it has failed, a retry is scheduled,
// or a stop leaves it uncounted. The name checks come first, so that a name that can not be
// written costs neither a request nor a look at the disk.
void Mirror::download_file(FileJob job)
{
    const FileNode &file = *job.file;
    if (const auto why = nameProblemOf(file)) {
        fileFailed(file, *why, false);
        return;
    }
    if (const auto why = ownfiles::clash(file)) {
        fileFailed(file, *why, false);
        return;
    }
    if (const auto why = twinClash(file)) {
        fileFailed(file, *why, false);
        return;
    }
    const std::string rpath = remotePathOf(file);
    try {
        const fs::path local = localPathIn(platform::localPath(lfolder), file);
        // Stays empty when the look at the disk throws, so the checks on a present file are then
        // passed over.
        std::optional<platform::FileInfo> present;
        try {
            present = platform::fileInfo(local);
        } catch (const fs::filesystem_error &) {
            // Unknown: the download finds out.
        }
        if (present && present->isLink) {
            fileFailed(file, "a symbolic link stands there; nothing is written through it", false);
            return;
        }
        if (const auto why = present ? shortNameClash(local, file) : std::nullopt) {
            fileFailed(file, *why, false);
            return;
        }
        // Present files: the record of an earlier fetch decides; without
        // one, the listing's size text does.
        const std::string key = file.fullpath();
        const auto known = m_record.find(key);
        bool force = false;
        if (present && !present->isFolder) {
            const std::uint64_t size = present->size;
            if (known) {
                if (known->current(file.date, file.size, size)) {
                    fileCurrent();
                    return;
                }
                // With a record that no longer fits, the size text is not consulted: a revised
                // file can round to the same size text as the old copy.
                force = true;  // revised on the server, or the local copy changed
            } else if (getKB(size) == file.size) {
                // Recorded now, so that the next run can decide by the record instead of the size
                // text.
                m_record.put(key, FetchRecord::Entry{file.date, file.size, size});
                fileCurrent();
                return;
            }
        }

        remote::DownloadOptions o;
        o.localfp = true;
        o.preserveMtime = true;
        // The transfer watches the engine's own flag, which is how pause() reaches a download
        // under way.
        o.cancel = &shouldstop;
        o.force = force;
        o.freshConnection = job.fresh;
        o.quietFailure = true;
        o.listedSize = file.size;
        o.checkUnvouched = true;
        // A name of a short name's form is looked at again at the end: an
        // entry of another name that came meanwhile may have taken it.
        if (platform::looksLikeShortName(file.name))
            o.beforeCommit = [&local, &file] { return shortNameClash(local, file); };
        const remote::DownloadResult r = mutil::download(baseurl, rpath, platform::toUtf8(local), _msg, o);
        if (r.inPlace()) {
            // Stored for kept and newly written files alike, with the byte count from the result,
            // against which a later run compares the local size.
            m_record.put(key, FetchRecord::Entry{file.date, file.size, r.bytes});
            if (r.outcome == remote::DownloadResult::Outcome::Kept)
                fileCurrent();
            else  // a file that was there before, in any state, was replaced
                fileArrived(file, present && !present->isFolder);
            return;
        }
        // Tested before the retry and the failure, since a transfer cut short by a stop would
        // otherwise be counted as failed or queued again.
        if (shouldstop)
            return;  // stopped: the file is neither done nor failed
        // Attempts count from 0, so a file gets its first try and at most MAX_RETRIES more.
        if (r.transient && job.attempt < MAX_RETRIES) {
            scheduleFileRetry(job, r.cause, r.retryAfter, r.staleConnection);
            return;
        }
        // Only the last attempt's failure counts.
        const std::string text = "Can not download: " + baseurl + remote::percent_encode(rpath) + "\n - cause: " + r.cause;
        if (_msg)
            _msg(text);
        else
            remote::printLine(text);
        fileFailed(file, r.cause, false);
    } catch (const remote::TransferCancelled &) {
        // Stopped while the body came: its temporary file is gone.
    } catch (const remote::HttpError &e) {
        // A stop can also surface as an HTTP error; it is neither a failure nor worth a retry.
        if (shouldstop || e.kind() == remote::FailureKind::Cancelled)
            return;
        if (e.transient() && job.attempt < MAX_RETRIES) {
            scheduleFileRetry(job, e.what(), std::nullopt, e.kind() == remote::FailureKind::StaleReuse);
            return;
        }
        fileFailed(file, e.what(), true);
    } catch (const std::exception &e) {
        fileFailed(file, e.what(), true);
    } catch (...) {
        // Catches what is not a std::exception too: if it left this method, download_work() would
        // not lower m_inFlight, and the end condition of the other workers could not be met.
        fileFailed(file, "unknown error", true);
    }
}
