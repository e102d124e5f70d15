/*
 * Keeps the engine's shared results and reports them: failures are recorded through fail() and
 * fatal(), and the locking getters hand out copies. One mutex, lock, guards the counters and
 * lists; it is not recursive, so a method that takes it must not be called while it is held, and
 * status callbacks run after its release. retryFailed() moves the tree of an ended run into a new
 * engine, ahead of read() and copy(). endRun() turns the collected failures into a report file.
 */
#include "mirror/mirror.h"

#include "mirror/onename.h"
#include "text/printline.h"
#include "remote/userdata.h"

#include <algorithm>

using Tree::DirNode;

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

// The flag is set without the lock, so a download worker that has just tested it and is about to
// wait can miss the notice; its wait in takeFileJob() ends after JOB_WAIT at the latest, and it
// then sees the flag.
void Mirror::pause()
{
    shouldstop = true;
    m_wakeSearchers.notify_all();
    m_wakeDownloaders.notify_all();
}

void Mirror::abort() { pause(); }

// The failure lists and the twin map hold raw pointers into the tree, so the tree has to move
// along with them; `previous` is left without one. No lock is taken, which is why its run must
// have ended.
void Mirror::retryFailed(Mirror &previous)
{
    m_tree = std::move(previous.m_tree);
    m_retrying = true;
    m_retryListings = previous.m_failedListings;
    m_retryFiles.insert(previous.m_failedFiles.begin(), previous.m_failedFiles.end());
    m_caseTwins = std::move(previous.m_caseTwins);
}

void Mirror::setQueueBound(std::size_t bound)
{
    std::lock_guard<std::mutex> g(lock);
    m_bound = std::max<std::size_t>(bound, 1);
}

void Mirror::setTreeBound(std::size_t entries)
{
    std::lock_guard<std::mutex> g(lock);
    m_treeBound = entries;
}

void Mirror::setRetryBackoff(std::chrono::milliseconds first) { m_retry.setFirst(first); }

void Mirror::setReportFolder(const std::string &folder) { m_reportFolder = folder; }

void Mirror::setFoldsLetterCase(bool folds) { m_foldsCaseSet = folds; }

std::optional<std::string> Mirror::twinClash(const Tree::Node &node) const
{
    if (!m_foldsCase)
        return std::nullopt;
    const auto it = m_caseTwins.find(&node);
    if (it == m_caseTwins.end())
        return std::nullopt;
    return oneNameCause(it->second, node.name, node.isfolder());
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

std::size_t Mirror::unlistedFailures() const
{
    std::lock_guard<std::mutex> g(lock);
    return m_unlistedFailures;
}

std::string Mirror::reportPath() const
{
    std::lock_guard<std::mutex> g(lock);
    return m_reportPath;
}

// inPlace counts arrived and up-to-date files alike. failed adds folders to files, while total
// counts files only, so the two need not add up. Sorting works on the local copy, after the lock
// is released.
CopyOutcome Mirror::outcome() const
{
    CopyOutcome o;
    {
        std::lock_guard<std::mutex> g(lock);
        o.copied = m_copied;
        o.stopped = shouldstop;
        o.total = n_total;
        o.inPlace = n_downloaded;
        o.newFiles = n_new;
        o.changedFiles = n_changed;
        o.upToDate = n_upToDate;
        o.failed = n_failed + n_failedFolders;
        o.arrived = m_arrived;
        o.unlistedArrived = m_unlistedArrived;
    }
    // In the order of their paths, as a file manager lists them, not in the
    // order in which the workers happened to finish them.
    std::sort(o.arrived.begin(), o.arrived.end(),
              [](const ArrivedFile &a, const ArrivedFile &b) { return a.path < b.path; });
    return o;
}

std::string Mirror::remotePathOf(const Tree::Node &node) const
{
    return node.type == Tree::TYPE_ROOT ? m_requestTop : remote::joinRemotePath(m_requestTop, node.fullpath());
}

std::string Mirror::localPathOf(const Tree::Node &node) const { return lfolder + node.fullpath(); }

// Folders are counted here, files are not: a caller with a file must also call finishFile(false),
// which raises n_failed. The cap limits only the listed entries: failure 20001 raises
// m_unlistedFailures to 1, yet a file's node still enters the retry list. With `listing` set,
// `node` must be a DirNode, as the cast is unchecked.
void Mirror::fail(const MirrorFailure &failure, const Tree::Node *node, bool listing)
{
    std::lock_guard<std::mutex> g(lock);
    if (m_failures.size() < MAX_LISTED_FAILURES)
        m_failures.push_back(failure);
    else
        ++m_unlistedFailures;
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

void Mirror::endRun()
{
    const std::vector<MirrorFailure> list = failures();
    if (list.empty())
        return;
    // A report that can not be written costs only a printed line; the run's results stay.
    try {
        const std::string folder = m_reportFolder ? *m_reportFolder : remote::userDataFolder() + "reports/";
        const std::string path = writeFailureReport(folder, baseurl + rfolder, lfolder, list, unlistedFailures());
        {
            std::lock_guard<std::mutex> g(lock);
            m_reportPath = path;
        }
        remote::printLine("Failure report: " + path);
    } catch (const std::exception &e) {
        remote::printLine(std::string("Can not write the failure report: ") + e.what());
    }
}
