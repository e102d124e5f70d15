#include "mirror/mirror.h"

#include "mirror/localtree.h"
#include "mirror/mutil.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "remote/printline.h"
#include "remote/urlencode.h"
#include "remote/userdata.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using Tree::DirNode;
using Tree::FileNode;

namespace {

constexpr auto JOB_WAIT = std::chrono::milliseconds(500);
// How often the record of fetched files is written while files arrive.
constexpr auto RECORD_FLUSH = std::chrono::milliseconds(200);

std::string lastPart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool usableName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos;
}

std::size_t characters(const std::string &utf8)
{
    return std::size_t(std::count_if(utf8.begin(), utf8.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Runs `work` on n threads and waits for all. While they run, `idle` (when
// given) is called on this thread at least every `every`.
void runThreads(int n, const std::function<void()> &work, const std::function<void()> &idle = {},
                std::chrono::milliseconds every = RECORD_FLUSH)
{
    std::mutex m;
    std::condition_variable cv;
    int live = 0;
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(n));
    try {
        for (int i = 0; i < n; ++i) {
            {
                std::lock_guard<std::mutex> g(m);
                ++live;
            }
            try {
                threads.emplace_back([&] {
                    work();
                    std::lock_guard<std::mutex> g(m);
                    --live;
                    cv.notify_all();
                });
            } catch (...) {
                std::lock_guard<std::mutex> g(m);
                --live;
                throw;
            }
        }
    } catch (const std::system_error &) {
        // The system refused another thread: the workers already running
        // share the whole queue; with none there is nobody to do the work.
        if (threads.empty())
            throw;
    }
    if (idle) {
        std::unique_lock<std::mutex> g(m);
        while (live > 0) {
            cv.wait_for(g, every, [&] { return live == 0; });
            g.unlock();
            idle();
            g.lock();
        }
    }
    for (auto &t : threads)
        t.join();
}

// "Equal jitter": half of each backoff step is fixed, half is drawn at
// random, so that many requests refused at once do not all come back at
// once, and none waits longer than its step.
double jitter()
{
    thread_local std::mt19937 rng(std::random_device{}());
    return std::uniform_real_distribution<double>(0.5, 1.0)(rng);
}

std::string secondsText(std::chrono::milliseconds d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(d.count()) / 1000.0);
    return text;
}

std::string attemptText(int attempt)
{
    return "attempt " + std::to_string(attempt + 1) + " of " + std::to_string(MAX_RETRIES + 1);
}

} // namespace

std::string getKB(std::uint64_t size)
{
    const std::uint64_t m = size / 1024;
    const std::uint64_t f = size * 10 / 1024 - 10 * m;
    return f == 0 ? std::to_string(m) + " KB" : std::to_string(m) + "," + std::to_string(f) + " KB";
}

bool nameok(const Tree::Node &node)
{
    for (const Tree::Node *n = &node; n && n->type != Tree::TYPE_ROOT; n = n->parent)
        if (!usableName(n->name))
            return false;
    return true;
}

Mirror::Mirror(TextCallback msgp, TextCallback _msg) : _msg(std::move(_msg)), msgp(std::move(msgp)) {}

Mirror::~Mirror() = default;

void Mirror::statusmsg(const std::string &text) const
{
    if (msgp)
        msgp(text);
    else
        remote::printLine(text);
}

void Mirror::showmsg(const std::string &text) const
{
    if (_msg)
        _msg(text);
    remote::printLine(text);
}

void Mirror::pause()
{
    shouldstop = true;
    m_wakeSearchers.notify_all();
    m_wakeDownloaders.notify_all();
}

void Mirror::abort() { pause(); }

void Mirror::retryFailed(Mirror &previous)
{
    m_tree = std::move(previous.m_tree);
    m_retrying = true;
    m_retryListings = previous.m_failedListings;
    m_retryFiles.insert(previous.m_failedFiles.begin(), previous.m_failedFiles.end());
}

void Mirror::setQueueBound(std::size_t bound)
{
    std::lock_guard<std::mutex> g(lock);
    m_bound = std::max<std::size_t>(bound, 1);
}

void Mirror::setRetryBackoff(std::chrono::milliseconds first) { m_backoff = first; }

void Mirror::setReportFolder(const std::string &folder) { m_reportFolder = folder; }

int Mirror::total() const
{
    std::lock_guard<std::mutex> g(lock);
    return n_total;
}

int Mirror::downloaded() const
{
    std::lock_guard<std::mutex> g(lock);
    return n_downloaded;
}

int Mirror::failed() const
{
    std::lock_guard<std::mutex> g(lock);
    return n_failed;
}

int Mirror::failedFolders() const
{
    std::lock_guard<std::mutex> g(lock);
    return n_failedFolders;
}

std::optional<std::string> Mirror::fatalError() const
{
    std::lock_guard<std::mutex> g(lock);
    return m_fatal;
}

std::vector<MirrorFailure> Mirror::failures() const
{
    std::lock_guard<std::mutex> g(lock);
    return m_failures;
}

std::string Mirror::reportPath() const
{
    std::lock_guard<std::mutex> g(lock);
    return m_reportPath;
}

std::string Mirror::remotePathOf(const Tree::Node &node) const
{
    return node.type == Tree::TYPE_ROOT ? rfolder : rfolder + node.fullpath();
}

std::string Mirror::localPathOf(const Tree::Node &node) const { return lfolder + node.fullpath(); }

std::chrono::milliseconds Mirror::retryDelay(int attempt, std::optional<long> retryAfter, bool stale) const
{
    using std::chrono::milliseconds;
    if (stale)
        return milliseconds(0);  // the server had closed the kept-alive connection; a new one will do
    if (retryAfter)
        return std::min<milliseconds>(std::chrono::seconds(std::max(0L, *retryAfter)), MAX_RETRY_AFTER);
    return milliseconds(std::int64_t(double(m_backoff.count()) * double(1 << (attempt - 1)) * jitter()));
}

void Mirror::fail(const MirrorFailure &failure, const Tree::Node *node, bool listing)
{
    std::lock_guard<std::mutex> g(lock);
    m_failures.push_back(failure);
    if (failure.kind == MirrorFailure::Kind::Folder) {
        ++n_failedFolders;
        if (listing)
            m_failedListings.push_back(const_cast<DirNode *>(static_cast<const DirNode *>(node)));
    } else {
        m_failedFiles.push_back(node);
    }
}

void Mirror::fatal(const std::string &cause)
{
    {
        std::lock_guard<std::mutex> g(lock);
        m_fatal = cause;
    }
    statusmsg("ERROR: " + cause);
}

// ---- search phase ----

void Mirror::read(const std::string &baseurl_, const std::string &rfolder_, ProgressCallback progress)
{
    try {
        rate = 0.0;
        p1 = std::move(progress);
        baseurl = baseurl_;
        rfolder = rfolder_;
        {
            std::lock_guard<std::mutex> g(lock);
            search_q.clear();
            m_searchRetries.clear();
            n_working = 0;
            if (m_retrying) {
                // Each folder listed again has an equal share of the progress.
                const double share = m_retryListings.empty() ? 0.0 : 1.0 / double(m_retryListings.size());
                for (DirNode *d : m_retryListings) {
                    d->set_prate(share);
                    search_q.push_back(Job{remotePathOf(*d), d->parent, d->date, d->name, d});
                }
            } else {
                search_q.push_back(Job{rfolder, nullptr, {}, {}});
            }
        }
        hire_searchers(NUM_WORKERS);
        if (m_tree)
            m_tree->show();
    } catch (const std::exception &e) {
        statusmsg(std::string("Searching stopped: ") + e.what());
        fatal(e.what());
    }
}

void Mirror::hire_searchers(int n)
{
    runThreads(n, [this] { search_work(); });
}

bool Mirror::takeSearchJob(Job &job)
{
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
        if (shouldstop)
            return false;
        const auto now = Clock::now();
        if (!search_q.empty()) {
            job = std::move(search_q.front());
            search_q.pop_front();
        } else if (!m_searchRetries.empty() && m_searchRetries.begin()->due <= now) {
            job = m_searchRetries.begin()->job;
            m_searchRetries.erase(m_searchRetries.begin());
        } else if (n_working == 0 && m_searchRetries.empty()) {
            return false;  // the whole tree has been listed
        } else {
            // Woken by a new job, a retry, the last active worker going idle
            // or a stop; else the loop test is made again.
            auto until = now + JOB_WAIT;
            if (!m_searchRetries.empty())
                until = std::min(until, m_searchRetries.begin()->due);
            m_wakeSearchers.wait_until(g, until);
            continue;
        }
        ++n_working;  // declare_active, in the same step as the take
        return true;
    }
}

void Mirror::search_work()
{
    for (;;) {
        Job job;
        if (!takeSearchJob(job))
            return;
        const std::string path = job.path;
        const bool top = !job.parent;
        try {
            search_folder(std::move(job));
        } catch (const std::exception &e) {
            remote::printErrorLine(std::string("Search worker: ") + e.what());
            searchFailed(path, top, e.what());
        } catch (...) {
            remote::printErrorLine("Search worker: unknown error");
            searchFailed(path, top, "unknown error");
        }
        declare_idle();
        if (shouldstop) {
            remote::printErrorLine("Mirror Stopped");
            return;
        }
    }
}

void Mirror::declare_idle()
{
    std::lock_guard<std::mutex> g(lock);
    if (--n_working == 0)
        m_wakeSearchers.notify_all();
}

void Mirror::drop_job(Job job)
{
    if (shouldstop)
        return;  // queued jobs are dropped after a stop anyway
    {
        std::lock_guard<std::mutex> g(lock);
        if (search_q.size() < m_bound) {
            search_q.push_back(std::move(job));
            m_wakeSearchers.notify_one();
            return;
        }
    }
    // The queue is full: waiting for room could leave every worker waiting
    // to put a job with none left to take one, so this worker lists the
    // folder itself (it stays active meanwhile).
    search_folder(std::move(job));
}

void Mirror::listingFailed(const Job &job, DirNode &node, const std::string &cause)
{
    showmsg("During DTS, failed to retrieve folder (" + job.path + ")");
    showmsg("  : " + cause);
    fail(MirrorFailure{MirrorFailure::Kind::Folder, job.path, localPathOf(node), cause, node.fullpath()}, &node, true);
    if (!job.parent)
        fatal(cause);  // nothing below it can be known: the run ends here
}

void Mirror::searchFailed(const std::string &path, bool top, const std::string &cause)
{
    if (shouldstop)
        return;
    // Its place in the tree, from its remote path: "/X/Y" below the folder
    // mirrored ("rfolder/X/Y", or "rfolder//X/Y" after a trailing "/").
    std::string relative = path.compare(0, rfolder.size(), rfolder) == 0 ? path.substr(rfolder.size()) : path;
    if (relative.rfind("//", 0) == 0)
        relative.erase(0, 1);
    if (relative.empty() || relative.front() != '/')
        relative.insert(0, "/");
    // What lies below the folder is not known: it counts as a failed folder.
    const MirrorFailure failure{MirrorFailure::Kind::Folder, path,
                                lfolder.empty() ? std::string() : lfolder + relative, cause, relative};
    fail(failure, nullptr);
    remote::printLine(failureLine(failure));
    if (top)
        fatal(cause);
}

void Mirror::search_folder(Job job)
{
    statusmsg("Searching: " + lastPart(job.path));
    DirNode *node = job.node;
    if (!node) {
        std::lock_guard<std::mutex> g(lock);
        if (!job.parent) {
            m_tree = std::make_unique<Tree::RootNode>(job.path);
            m_tree->set_prate(1.0);
            node = m_tree.get();
        } else {
            node = &DirNode::create(*job.parent, job.name, job.date);
            node->set_prate(job.parent->get_prate() / job.parent->get_nchdirs());
        }
    }

    std::vector<mutil::ListingEntry> entries;
    if (job.parent && !usableName(job.name)) {
        // Listing it would list a folder above or beside it again.
        remote::printLine("Not searching the folder \"" + job.name + "\" in " + job.parent->fullpath()
                          + ": its name can not be used");
    } else {
        try {
            entries = mutil::httpdir(job.path, baseurl, &shouldstop, job.fresh)
                          .value_or(std::vector<mutil::ListingEntry>{});
        } catch (const remote::HttpError &e) {
            if (shouldstop || e.kind() == remote::FailureKind::Cancelled)
                return;  // stopped: the folder is neither listed nor failed
            if (e.transient() && job.attempt < MAX_RETRIES) {
                const auto *status = dynamic_cast<const remote::HttpStatusError *>(&e);
                const bool stale = e.kind() == remote::FailureKind::StaleReuse;
                const auto delay = retryDelay(job.attempt + 1, status ? status->retryAfter() : std::nullopt, stale);
                showmsg("Retrying the listing of " + job.path + " in " + secondsText(delay) + " ("
                        + attemptText(job.attempt + 1) + "): " + e.what());
                job.node = node;
                ++job.attempt;
                job.fresh = stale;
                {
                    std::lock_guard<std::mutex> g(lock);
                    m_searchRetries.insert(Delayed<Job>{Clock::now() + delay, job});
                }
                m_wakeSearchers.notify_all();
                return;
            }
            listingFailed(job, *node, e.what());
        } catch (const std::exception &e) {
            if (shouldstop)
                return;
            listingFailed(job, *node, e.what());
        }
    }

    const int ndirs = int(std::count_if(entries.begin(), entries.end(),
                                        [](const mutil::ListingEntry &e) { return e.isDir(); }));
    node->set_nchdirs(ndirs);
    if (ndirs == 0) {
        int percent = 0;
        {
            std::lock_guard<std::mutex> g(lock);
            rate += node->get_prate();
            percent = int(rate * 100);
        }
        if (p1)
            p1(percent);
    }
    // Files first: a subfolder that this worker has to list itself (full
    // queue) must not come before the folder's files in `children`.
    {
        std::lock_guard<std::mutex> g(lock);
        for (const auto &e : entries) {
            if (e.isDir())
                continue;
            FileNode &file = FileNode::create(*node, e.name, e.size.value_or(std::string()), e.date);
            if (m_retrying)
                m_newFiles.insert(&file);
        }
    }
    for (const auto &e : entries)
        if (e.isDir())
            drop_job(Job{job.path + "/" + e.name, node, e.date, e.name});
}

// ---- download phase ----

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
    if (const auto why = m_record.open(platform::localPath(lfolder), baseurl + rfolder))
        remote::printLine(*why);

    // The files of this run, in walk order; those below a folder that the
    // folder pass left alone fail at once.
    std::vector<FileNode *> queue;
    std::vector<std::pair<FileNode *, std::string>> unreachable;
    for (FileNode *f : m_tree->files()) {
        if (m_retrying && !m_retryFiles.count(f) && !m_newFiles.count(f))
            continue;
        std::string cause;
        if (insideSkipped(*f, &cause))
            unreachable.emplace_back(f, cause);
        else
            queue.push_back(f);
    }
    const int n = int(queue.size() + unreachable.size());
    statusmsg("Downloading " + std::to_string(n) + " files");
    {
        std::lock_guard<std::mutex> g(lock);
        n_total = n;
        n_downloaded = 0;
        n_failed = 0;
        download_q = std::move(queue);
        m_nextFile = 0;
        m_fileRetries.clear();
        m_inFlight = 0;
    }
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
    if (done == total && failures == 0)
        statusmsg(counts + ": Completed");
    else
        statusmsg(counts + ": Ended with " + std::to_string(failures) + " failures");
    if (p2)
        p2(100);
    endRun();
}

void Mirror::endRun()
{
    const std::vector<MirrorFailure> list = failures();
    if (list.empty())
        return;
    try {
        const std::string folder = m_reportFolder ? *m_reportFolder : remote::userDataFolder() + "reports/";
        const std::string path = writeFailureReport(folder, baseurl + rfolder, lfolder, list);
        {
            std::lock_guard<std::mutex> g(lock);
            m_reportPath = path;
        }
        remote::printLine("Failure report: " + path);
    } catch (const std::exception &e) {
        remote::printLine(std::string("Can not write the failure report: ") + e.what());
    }
}

bool Mirror::insideSkipped(const Tree::Node &node, std::string *cause) const
{
    for (const Tree::Node *n = &node; n; n = n->parent) {
        const auto it = m_skippedFolders.find(n);
        if (it != m_skippedFolders.end()) {
            if (cause)
                *cause = "the folder " + localPathOf(*n) + " was left alone: " + it->second;
            return true;
        }
    }
    return false;
}

void Mirror::foldersync(bool first)
{
    for (DirNode *folder : m_tree->folders()) {
        if (shouldstop)
            return;  // a stopped run leaves the folders as they are
        if (!nameok(*folder) || insideSkipped(*folder))
            continue;
        if (!prepareFolder(*folder, first) && fatalError())
            return;
    }
}

bool Mirror::skipFolder(const DirNode &folder, const std::string &cause)
{
    const MirrorFailure failure{MirrorFailure::Kind::Folder, remotePathOf(folder), localPathOf(folder), cause,
                                folder.fullpath()};
    m_skippedFolders.emplace(&folder, cause);
    fail(failure, &folder);
    remote::printLine(failureLine(failure));
    return false;
}

// Makes one local folder ready: it exists, is a real folder inside the
// destination, and carries the listing's date. A failure leaves that folder
// and everything below it alone; for the destination itself it ends the run.
bool Mirror::prepareFolder(DirNode &folder, bool first)
{
    const bool isRoot = folder.type == Tree::TYPE_ROOT;
    try {
        const fs::path local = platform::localPath(localPathOf(folder));
        const auto info = platform::fileInfo(local);
        if (isRoot) {
            // The destination itself may be a link the user made.
            if (!info)
                platform::createFolder(local);
            else if (!info->isFolder)
                throw fs::filesystem_error("Not a folder", local, std::make_error_code(std::errc::not_a_directory));
            if (first) {
                if (const auto why = localtree::writeProbe(local))
                    throw std::runtime_error(*why);
            }
        } else if (info && info->isLink) {
            return skipFolder(folder, "a symbolic link; nothing is written through it");
        } else if (!info) {
            platform::createFolder(local);
        } else if (!info->isFolder) {
            return skipFolder(folder, "a file stands where this folder must go; it is left as it is");
        }
        if (first)
            localtree::removeStaleTemporaries(local);
        if (!folder.date.empty())
            mutil::updatefoldertime(platform::toUtf8(local), folder.date);
        return true;
    } catch (const std::exception &e) {
        if (!isRoot)
            return skipFolder(folder, e.what());
        const MirrorFailure failure{MirrorFailure::Kind::Folder, remotePathOf(folder), localPathOf(folder), e.what(),
                                    folder.fullpath()};
        fail(failure, &folder);
        fatal(e.what());
        return false;
    }
}

void Mirror::hire_downloaders(int n)
{
    // This thread writes the record while the workers fetch.
    runThreads(n, [this] { download_work(); }, [this] { m_record.flush(); });
}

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
            if (!m_fileRetries.empty())
                until = std::min(until, m_fileRetries.begin()->due);
            m_wakeDownloaders.wait_until(g, until);
            continue;
        }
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

void Mirror::finishFile(bool inPlace)
{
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

void Mirror::scheduleFileRetry(FileJob job, const std::string &cause, std::optional<long> retryAfter, bool stale)
{
    const auto delay = retryDelay(job.attempt + 1, retryAfter, stale);
    showmsg("Retrying " + remotePathOf(*job.file) + " in " + secondsText(delay) + " ("
            + attemptText(job.attempt + 1) + "): " + cause);
    ++job.attempt;
    job.fresh = stale;
    {
        std::lock_guard<std::mutex> g(lock);
        m_fileRetries.insert(Delayed<FileJob>{Clock::now() + delay, job});
    }
    m_wakeDownloaders.notify_all();
}

void Mirror::download_file(FileJob job)
{
    const FileNode &file = *job.file;
    if (!nameok(file)) {
        fileFailed(file, "its name can not be used for a local file", false);
        return;
    }
    const std::string rpath = remotePathOf(file);
    const std::string lpath = localPathOf(file);
    try {
        std::optional<platform::FileInfo> present;
        try {
            present = platform::fileInfo(platform::localPath(lpath));
        } catch (const fs::filesystem_error &) {
            // Unknown: the download finds out.
        }
        if (present && present->isLink) {
            fileFailed(file, "a symbolic link stands there; nothing is written through it", false);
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
                if (known->date == file.date && known->size == file.size && known->bytes == size) {
                    finishFile(true);
                    return;
                }
                force = true;  // revised on the server, or the local copy changed
            } else if (getKB(size) == file.size) {
                m_record.put(key, FetchRecord::Entry{file.date, file.size, size});
                finishFile(true);
                return;
            }
        }

        remote::DownloadOptions o;
        o.localfp = true;
        o.preserveMtime = true;
        o.cancel = &shouldstop;
        o.force = force;
        o.freshConnection = job.fresh;
        o.quietFailure = true;
        o.listedSize = file.size;
        o.checkUnvouched = [listed = file.size](std::uint64_t bytes) -> std::optional<std::string> {
            const std::string got = getKB(bytes);
            if (got == listed)
                return std::nullopt;
            return "size " + got + " does not match the listing's " + listed;
        };
        const remote::DownloadResult r = mutil::download(baseurl, rpath, lpath, _msg, o);
        if (r.inPlace()) {
            m_record.put(key, FetchRecord::Entry{file.date, file.size, r.bytes});
            finishFile(true);
            return;
        }
        if (shouldstop)
            return;  // stopped: the file is neither done nor failed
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
        fileFailed(file, "unknown error", true);
    }
}
