// The search phase: workers list the remote folders and build the tree.
#include "mirror/mirror.h"

#include "mirror/listedentries.h"
#include "mirror/mutil.h"
#include "mirror/workerthreads.h"
#include "platform/names.h"
#include "text/printline.h"

#include <algorithm>
#include <unordered_map>

using Tree::DirNode;
using Tree::FileNode;

namespace {

std::string lastPart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int depthOf(const Tree::Node &node)
{
    int depth = 0;
    for (const Tree::Node *n = &node; n->parent; n = n->parent)
        ++depth;
    return depth;
}

} // namespace

void Mirror::read(const std::string &baseurl_, const std::string &rfolder_, ProgressCallback progress)
{
    try {
        rate = 0.0;
        p1 = std::move(progress);
        baseurl = baseurl_;
        rfolder = rfolder_;
        m_requestTop = remote::singleSlashes(rfolder);
        {
            std::lock_guard<std::mutex> g(lock);
            search_q.clear();
            m_searchRetries.clear();
            n_working = 0;
            m_entries = m_tree ? std::size_t(m_tree->nfolders) + std::size_t(m_tree->nfiles) : 1;
            if (m_retrying) {
                // Each folder listed again has an equal share of the progress.
                const double share = m_retryListings.empty() ? 0.0 : 1.0 / double(m_retryListings.size());
                for (DirNode *d : m_retryListings) {
                    d->set_prate(share);
                    search_q.push_back(Job{remotePathOf(*d), d->parent, d->date, d->name, d});
                }
            } else {
                search_q.push_back(Job{m_requestTop, nullptr, {}, {}});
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
    // mirrored ("top/X/Y", or "top/" and "X/Y" when the top ends in "/").
    std::string relative =
        path.compare(0, m_requestTop.size(), m_requestTop) == 0 ? path.substr(m_requestTop.size()) : path;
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
            m_tree = std::make_unique<Tree::RootNode>(rfolder);
            m_tree->set_prate(1.0);
            node = m_tree.get();
        } else {
            node = &DirNode::create(*job.parent, job.name, job.date);
            if (!job.twinOf.empty())
                m_caseTwins.emplace(node, job.twinOf);
            node->set_prate(job.parent->get_prate() / job.parent->get_nchdirs());
        }
    }

    std::vector<mutil::ListingEntry> entries;
    if (job.parent && !usableName(job.name)) {
        // Listing it would list a folder above or beside it again, and it
        // could never be written.
        remote::printLine("Not searching the folder \"" + job.name + "\" in " + job.parent->fullpath() + ": "
                          + nameProblemOf(*node).value_or("its name can not be used"));
    } else {
        try {
            entries = mutil::httpdir(job.path, baseurl, &shouldstop, job.fresh, &m_folderSlash)
                          .value_or(std::vector<mutil::ListingEntry>{});
        } catch (const remote::HttpError &e) {
            if (shouldstop || e.kind() == remote::FailureKind::Cancelled)
                return;  // stopped: the folder is neither listed nor failed
            if (e.transient() && job.attempt < MAX_RETRIES) {
                const auto *status = dynamic_cast<const remote::HttpStatusError *>(&e);
                const bool stale = e.kind() == remote::FailureKind::StaleReuse;
                const auto delay = m_retry.delay(job.attempt + 1, status ? status->retryAfter() : std::nullopt, stale);
                showmsg("Retrying the listing of " + job.path + " in " + RetryPolicy::waitText(delay) + " ("
                        + RetryPolicy::attemptText(job.attempt + 1) + "): " + e.what());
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

    entries = usableEntries(std::move(entries), [&](const mutil::ListingEntry &e, const std::string &shown,
                                                    const std::string &cause) {
        // Named as a child of the node would be.
        const std::string relative = (node->parent ? node->fullpath() : std::string()) + "/" + shown;
        const MirrorFailure failure{e.isDir() ? MirrorFailure::Kind::Folder : MirrorFailure::Kind::File,
                                    remote::joinRemotePath(job.path, shown), lfolder + relative, cause, relative};
        fail(failure, nullptr);
        remote::printLine(failureLine(failure));
    });
    if (!entries.empty() && !admitEntries(entries.size())) {
        outsideBounds(job.path, node, "its " + std::to_string(entries.size())
                                          + " entries would take the tree past " + std::to_string(m_treeBound)
                                          + " files and folders; it is left empty");
        entries.clear();
    }
    // Names that one letter case makes equal (on Windows also those that
    // differ in the blanks and periods that end them): each later one is the
    // twin of the first, in listing order, whatever order the workers keep.
    std::unordered_map<std::string, std::string> twins;
    {
        std::unordered_map<std::string, std::string> firstOf;
        for (const auto &e : entries) {
            if (!usableName(e.name))
                continue;  // never written: it takes no name from another
            const auto [at, first] = firstOf.try_emplace(platform::nameKey(e.name, true), e.name);
            if (!first)
                twins.emplace(e.name, at->second);
        }
    }
    const auto twinOf = [&](const std::string &name) {
        const auto it = twins.find(name);
        return it == twins.end() ? std::string() : it->second;
    };
    // At the deepest level a folder's subfolders are named failures, not
    // jobs, and the folder counts as one without subfolders for the progress.
    const bool deepest = depthOf(*node) >= MAX_DEPTH;
    const int ndirs = int(std::count_if(entries.begin(), entries.end(),
                                        [](const mutil::ListingEntry &e) { return e.isDir(); }));
    node->set_nchdirs(ndirs);
    if (ndirs == 0 || deepest) {
        std::lock_guard<std::mutex> ordered(m_reportOrder);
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
            if (auto twin = twinOf(e.name); !twin.empty())
                m_caseTwins.emplace(&file, std::move(twin));
            if (m_retrying)
                m_newFiles.insert(&file);
        }
    }
    for (const auto &e : entries) {
        if (!e.isDir())
            continue;
        if (deepest) {
            outsideBounds(remote::joinRemotePath(job.path, e.name), nullptr,
                          "more than " + std::to_string(MAX_DEPTH) + " levels below the mirrored folder; not listed");
        } else {
            Job sub{remote::joinRemotePath(job.path, e.name), node, e.date, e.name};
            sub.twinOf = twinOf(e.name);
            drop_job(std::move(sub));
        }
    }
}

bool Mirror::admitEntries(std::size_t n)
{
    std::lock_guard<std::mutex> g(lock);
    if (m_entries + n > m_treeBound)
        return false;
    m_entries += n;
    return true;
}

void Mirror::outsideBounds(const std::string &path, const DirNode *node, const std::string &cause)
{
    if (!node) {
        searchFailed(path, false, cause);
        return;
    }
    const MirrorFailure failure{MirrorFailure::Kind::Folder, path, {}, cause, node->fullpath()};
    fail(failure, node);
    remote::printLine(failureLine(failure));
}
