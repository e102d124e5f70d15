#include "mirror/mirror.h"

#include "mirror/mutil.h"
#include "remote/printline.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using Tree::DirNode;
using Tree::FileNode;

namespace {

constexpr auto JOB_WAIT = std::chrono::milliseconds(500);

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

void runThreads(int n, const std::function<void()> &work)
{
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(n));
    try {
        for (int i = 0; i < n; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // The system refused another thread: the workers already running
        // share the whole queue; with none there is nobody to do the work.
        if (threads.empty())
            throw;
    }
    for (auto &t : threads)
        t.join();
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
}

void Mirror::abort()
{
    aborted = true;
    pause();
}

void Mirror::setQueueBound(std::size_t bound)
{
    std::lock_guard<std::mutex> g(lock);
    m_bound = std::max<std::size_t>(bound, 1);
}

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
            n_working = 0;
            search_q.push_back(Job{rfolder, nullptr, {}, {}});
        }
        hire_searchers(NUM_WORKERS);
        if (m_tree)
            m_tree->show();
    } catch (const std::exception &e) {
        statusmsg(std::string("Searching stopped: ") + e.what());
    }
}

void Mirror::hire_searchers(int n)
{
    runThreads(n, [this] { search_work(); });
}

void Mirror::search_work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> g(lock);
            if (shouldstop || (search_q.empty() && n_working == 0))
                return;
            // Woken by a new job, by the last active worker going idle (the
            // search is over), or by a stop; else the loop test is made again.
            m_wakeSearchers.wait_for(g, JOB_WAIT, [this] {
                return shouldstop || !search_q.empty() || n_working == 0;
            });
            if (shouldstop || search_q.empty())
                continue;
            job = std::move(search_q.front());
            search_q.pop_front();
            ++n_working;  // declare_active, in the same step as the take
        }
        try {
            search_folder(job);
        } catch (const std::exception &e) {
            remote::printErrorLine(std::string("Search worker: ") + e.what());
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
    if (--n_working == 0 && search_q.empty())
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
    search_folder(job);
}

void Mirror::search_folder(const Job &job)
{
    statusmsg("Searching: " + lastPart(job.path));
    DirNode *node = nullptr;
    {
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
            entries = mutil::httpdir(job.path, baseurl).value_or(std::vector<mutil::ListingEntry>{});
        } catch (const std::exception &e) {
            showmsg("During DTS, failed to retrieve folder (" + job.path + ")");
            showmsg(std::string("  : ") + e.what());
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
        for (const auto &e : entries)
            if (!e.isDir())
                FileNode::create(*node, e.name, e.size.value_or(std::string()), e.date);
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
    foldersync();
    statusmsg("Downloading " + std::to_string(m_tree->nfiles) + " files");
    {
        std::lock_guard<std::mutex> g(lock);
        n_total = m_tree->nfiles;
        n_downloaded = 0;
        n_failed = 0;
        download_q = m_tree->files();
        m_nextFile = 0;
    }
    hire_downloaders(NUM_WORKERS);

    int done = 0, total = 0, failures = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        done = n_downloaded;
        total = n_total;
        failures = n_failed;
    }
    const std::string counts = "Downloading files [" + std::to_string(done) + "/" + std::to_string(total) + "]";
    if (done == total)
        statusmsg(counts + ": Completed");
    else
        statusmsg(counts + ": Ended with " + std::to_string(failures) + " failures");
    if (p2)
        p2(100);
    foldersync();
}

void Mirror::foldersync()
{
    for (DirNode *folder : m_tree->folders()) {
        if (!nameok(*folder))
            continue;
        const fs::path local = mutil::localpath(lfolder + folder->fullpath());
        if (!fs::exists(local))
            fs::create_directory(local);
        if (!folder->date.empty())
            mutil::updatefoldertime(local.u8string(), folder->date);
    }
}

void Mirror::hire_downloaders(int n)
{
    runThreads(n, [this] { download_work(); });
}

void Mirror::download_work()
{
    for (;;) {
        if (shouldstop)
            break;
        FileNode *file = nullptr;
        {
            std::lock_guard<std::mutex> g(lock);
            if (m_nextFile >= download_q.size())
                break;
            file = download_q[m_nextFile++];
        }
        download_file(*file);
    }
    int done = 0, total = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        done = n_downloaded;
        total = n_total;
    }
    if (done == total) {
        statusmsg("Downloading files [" + std::to_string(done) + "/" + std::to_string(total) + "]: Completed");
        if (p2)
            p2(100);
    }
    if (shouldstop)
        statusmsg("Downloading stopped");
}

void Mirror::download_file(FileNode &file)
{
    bool inPlace = false;
    if (nameok(file)) {
        const std::string rpath = rfolder + file.fullpath();
        const std::string lpath = lfolder + file.fullpath();
        std::error_code ec;
        const fs::path local = mutil::localpath(lpath);
        const auto size = fs::is_regular_file(local, ec) ? fs::file_size(local, ec) : 0;
        if (!ec && fs::is_regular_file(local, ec) && getKB(size) == file.size) {
            inPlace = true;
        } else {
            try {
                inPlace = mutil::download(baseurl, rpath, lpath, _msg, true, true, &aborted);
            } catch (const remote::TransferCancelled &) {
                inPlace = false;  // the window is closing; nothing to report
            } catch (const std::exception &e) {
                statusmsg(std::string("ERROR: ") + e.what());
                remote::printLine(
                    "    abspath len = "
                    + std::to_string(characters(fs::absolute(fs::u8path(lpath)).lexically_normal().u8string())));
            }
        }
    }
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
