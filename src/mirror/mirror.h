#pragma once
// The mirror engine: discovers a remote folder tree with NUM_WORKERS search
// workers, then copies it with NUM_WORKERS download workers.
#include "mirror/Tree.h"
#include "mirror/copyoutcome.h"
#include "mirror/failurereport.h"
#include "mirror/fetchrecord.h"
#include "mirror/namerule.h"
#include "mirror/retrypolicy.h"
#include "mirror/sizetext.h"
#include "remote/folderurl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

constexpr int NUM_WORKERS = 10;

// The search goes this many levels below the mirrored folder and no deeper:
// far past the folders of any archive, and a bound for a server whose every
// folder lists a deeper one.
constexpr int MAX_DEPTH = 64;
// The files and folders that one tree holds at most (about 300 bytes of
// memory each, some 900 MB at the bound); a folder whose listing would pass
// it is left empty.
constexpr std::size_t MAX_TREE_ENTRIES = 3'000'000;

class Mirror {
public:
    using TextCallback = std::function<void(const std::string &)>;
    using ProgressCallback = std::function<void(int)>;
    using Clock = std::chrono::steady_clock;

    // `msgp` receives the status texts, `_msg` the reports of failed listings
    // and downloads; without them the texts go to standard output. Callbacks
    // are called from any thread, never while the engine's lock is held.
    explicit Mirror(TextCallback msgp = {}, TextCallback _msg = {});
    ~Mirror();
    Mirror(const Mirror &) = delete;
    Mirror &operator=(const Mirror &) = delete;

    // The search phase; returns when it has ended (completed, stopped or failed).
    void read(const std::string &baseurl, const std::string &rfolder, ProgressCallback progress = {});
    // The download phase into `lfolder`; does nothing after a stop, without
    // a tree, or when the remote folder itself could not be listed.
    void copy(const std::string &lfolder, ProgressCallback progress = {});
    // Sets the stop flag and returns at once; any thread. Listings and
    // transfers in flight end at once, their temporary files removed.
    void pause();
    // The same as pause(): the window is going away.
    void abort();

    // Takes over the tree and the failures of an engine whose run has ended:
    // read() then lists again only the folders whose listing failed, and
    // copy() fetches only the files that failed or that those listings add.
    void retryFailed(Mirror &previous);

    // Room of the search queue; a worker that finds it full lists the
    // folder itself instead of waiting.
    void setQueueBound(std::size_t bound);
    // The files and folders that the tree may hold (MAX_TREE_ENTRIES unless set).
    void setTreeBound(std::size_t entries);
    // The wait before the first retry (RetryPolicy::FIRST_WAIT unless set).
    void setRetryBackoff(std::chrono::milliseconds first);
    // Where the failure report goes (default: "reports" in the per-user folder).
    void setReportFolder(const std::string &folder);
    // Whether the destination takes names in another letter case for one
    // entry; unless set, copy() finds out on the destination itself.
    void setFoldsLetterCase(bool folds);

    // Results, to be read after the phase that makes them has returned.
    const Tree::RootNode *tree() const { return m_tree.get(); }
    int total() const;
    int downloaded() const;
    int failed() const;
    int failedFolders() const;
    // The error that ended the whole run ("ERROR: ..." was shown), if any.
    std::optional<std::string> fatalError() const;
    // The first MAX_LISTED_FAILURES failures of the run, and how many more
    // there were: a run of millions of failures keeps its counts, not its
    // whole list.
    std::vector<MirrorFailure> failures() const;
    std::size_t unlistedFailures() const;
    static constexpr std::size_t MAX_LISTED_FAILURES = 20000;
    // The file the failures were written to, once copy() has ended with some.
    std::string reportPath() const;
    // What the copy phase did with the files: new, changed, already in place.
    CopyOutcome outcome() const;

private:
    // A worker without a job looks at the queues again after this long.
    static constexpr std::chrono::milliseconds JOB_WAIT{500};

    struct Job {
        std::string path;
        Tree::DirNode *parent = nullptr;  // absent for the root job
        std::string date;
        std::string name;  // the name that the parent's listing gave
        Tree::DirNode *node = nullptr;  // set when the folder's node exists already
        int attempt = 0;
        bool fresh = false;  // retry on a new connection
        std::string twinOf = {};  // an earlier name of that listing with its letters in another case
    };
    struct FileJob {
        Tree::FileNode *file = nullptr;
        int attempt = 0;
        bool fresh = false;
    };
    template <typename T>
    struct Delayed {
        Clock::time_point due;
        T job;
        bool operator<(const Delayed &o) const { return due < o.due; }
    };

    void statusmsg(const std::string &text) const;
    void showmsg(const std::string &text) const;
    void drop_job(Job job);
    void hire_searchers(int n);
    void hire_downloaders(int n);
    void search_work();
    void search_folder(Job job);
    bool takeSearchJob(Job &job);
    void download_work();
    bool takeFileJob(FileJob &job);
    void download_file(FileJob job);
    void declare_idle();
    void foldersync(bool first);
    bool prepareFolder(Tree::DirNode &folder, bool first);
    bool skipFolder(const Tree::DirNode &folder, const std::string &cause);
    bool insideSkipped(const Tree::Node &node, std::string *cause = nullptr) const;
    void listingFailed(const Job &job, Tree::DirNode &node, const std::string &cause);
    // Counts n more entries into the tree, unless they would pass its bound.
    bool admitEntries(std::size_t n);
    // A folder left out or left empty by the tree's bounds (`node` when it exists).
    void outsideBounds(const std::string &path, const Tree::DirNode *node, const std::string &cause);
    // A search job that ended with an error outside its listing.
    void searchFailed(const std::string &path, bool top, const std::string &cause);
    void fatal(const std::string &cause);
    void fail(const MirrorFailure &failure, const Tree::Node *node, bool listing = false);
    // The cause when `node` would be written where an earlier entry of its
    // folder goes, on this destination.
    std::optional<std::string> twinClash(const Tree::Node &node) const;
    void fileFailed(const Tree::FileNode &file, const std::string &cause, bool raised);
    void finishFile(bool inPlace);
    // A file found in place, or put there by this run (replacing a copy
    // that was there when `changed`).
    void fileCurrent();
    void fileArrived(const Tree::FileNode &file, bool changed);
    void scheduleFileRetry(FileJob job, const std::string &cause, std::optional<long> retryAfter, bool stale);
    std::string remotePathOf(const Tree::Node &node) const;
    std::string localPathOf(const Tree::Node &node) const;
    void endRun();

    TextCallback _msg;
    TextCallback msgp;
    std::atomic<bool> shouldstop{false};
    double rate = 0.0;
    ProgressCallback p1;
    std::string baseurl;
    std::string rfolder;
    // The folder's path in requests: rfolder without doubled "/".
    std::string m_requestTop;
    remote::FolderSlash m_folderSlash;
    std::deque<Job> search_q;
    std::multiset<Delayed<Job>> m_searchRetries;
    std::size_t m_bound = std::size_t(NUM_WORKERS) * 1000;
    mutable std::mutex lock;
    // Held from a count (folders searched, files done) to its report, so that
    // the reports of workers finishing together come in the order of their
    // counts and the last one stays.
    std::mutex m_reportOrder;
    std::condition_variable m_wakeSearchers;
    int n_working = 0;
    std::unique_ptr<Tree::RootNode> m_tree;
    std::size_t m_entries = 0;
    std::size_t m_treeBound = MAX_TREE_ENTRIES;
    ProgressCallback p2;
    std::string lfolder;
    int n_total = 0;
    int n_downloaded = 0;
    int n_failed = 0;
    int n_failedFolders = 0;
    int n_new = 0;
    int n_changed = 0;
    int n_upToDate = 0;
    bool m_copied = false;
    std::vector<ArrivedFile> m_arrived;
    std::size_t m_unlistedArrived = 0;
    std::vector<Tree::FileNode *> download_q;
    std::size_t m_nextFile = 0;
    std::multiset<Delayed<FileJob>> m_fileRetries;
    int m_inFlight = 0;
    std::condition_variable m_wakeDownloaders;

    RetryPolicy m_retry;
    std::optional<std::string> m_reportFolder;
    std::optional<std::string> m_fatal;
    std::vector<MirrorFailure> m_failures;
    std::size_t m_unlistedFailures = 0;
    std::string m_reportPath;
    FetchRecord m_record;

    // Retry mode (retryFailed): the folders to list again, the files to
    // fetch again, and the files that the new listings add.
    bool m_retrying = false;
    std::vector<Tree::DirNode *> m_retryListings;
    std::unordered_set<const Tree::Node *> m_retryFiles;
    std::unordered_set<const Tree::Node *> m_newFiles;
    // Folders (with everything below them) that the folder pass left alone,
    // with the reason.
    std::unordered_map<const Tree::Node *, std::string> m_skippedFolders;
    // The entries whose name is, in another letter case, that of an earlier
    // entry of their folder's listing, with that name; where the destination
    // folds letter case they are not written.
    std::unordered_map<const Tree::Node *, std::string> m_caseTwins;
    // The twin folders that the folder pass left alone: each is one failure
    // for all it holds.
    std::unordered_set<const Tree::Node *> m_twinFolders;
    std::optional<bool> m_foldsCaseSet;
    bool m_foldsCase = false;
    // What a retry of this run takes up.
    std::vector<Tree::DirNode *> m_failedListings;
    std::vector<const Tree::Node *> m_failedFiles;
};
