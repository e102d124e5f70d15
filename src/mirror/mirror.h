#pragma once
// The mirror engine: discovers a remote folder tree with NUM_WORKERS search
// workers, then copies it with NUM_WORKERS download workers.
#include "mirror/Tree.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int NUM_WORKERS = 10;

// "1,5 KB": whole KiB, then the first decimal digit (truncated) after a comma
// when it is not 0.
std::string getKB(std::uint64_t size);

// True when a node may be written locally: no name on its full path (the
// root's excepted) is "", "." or "..", or holds "/" or "\".
bool nameok(const Tree::Node &node);

class Mirror {
public:
    using TextCallback = std::function<void(const std::string &)>;
    using ProgressCallback = std::function<void(int)>;

    // `msgp` receives the status texts, `_msg` the reports of failed listings
    // and downloads; without them the texts go to standard output. Callbacks
    // are called from any thread, never while the engine's lock is held.
    explicit Mirror(TextCallback msgp = {}, TextCallback _msg = {});
    ~Mirror();
    Mirror(const Mirror &) = delete;
    Mirror &operator=(const Mirror &) = delete;

    // The search phase; returns when it has ended (completed, stopped or failed).
    void read(const std::string &baseurl, const std::string &rfolder, ProgressCallback progress = {});
    // The download phase into `lfolder`; does nothing after a stop or
    // without a tree. A failure of its folder pass reaches the caller.
    void copy(const std::string &lfolder, ProgressCallback progress = {});
    // Sets the stop flag and returns at once; any thread.
    void pause();
    // pause(), and transfers in flight end at their next chunk, their
    // temporary files removed.
    void abort();

    // Room of the search queue; a worker that finds it full lists the
    // folder itself instead of waiting.
    void setQueueBound(std::size_t bound);

    // Results, to be read after the phase that makes them has returned.
    const Tree::RootNode *tree() const { return m_tree.get(); }
    int total() const;
    int downloaded() const;
    int failed() const;

private:
    struct Job {
        std::string path;
        Tree::DirNode *parent = nullptr;  // absent for the root job
        std::string date;
        std::string name;  // the name that the parent's listing gave
    };

    void statusmsg(const std::string &text) const;
    void showmsg(const std::string &text) const;
    void drop_job(Job job);
    void hire_searchers(int n);
    void hire_downloaders(int n);
    void search_work();
    void search_folder(const Job &job);
    void download_work();
    void download_file(Tree::FileNode &file);
    void declare_idle();
    void foldersync();

    TextCallback _msg;
    TextCallback msgp;
    std::atomic<bool> shouldstop{false};
    std::atomic<bool> aborted{false};
    double rate = 0.0;
    ProgressCallback p1;
    std::string baseurl;
    std::string rfolder;
    std::deque<Job> search_q;
    std::size_t m_bound = std::size_t(NUM_WORKERS) * 1000;
    mutable std::mutex lock;
    std::condition_variable m_wakeSearchers;
    int n_working = 0;
    std::unique_ptr<Tree::RootNode> m_tree;
    ProgressCallback p2;
    std::string lfolder;
    int n_total = 0;
    int n_downloaded = 0;
    int n_failed = 0;
    std::vector<Tree::FileNode *> download_q;
    std::size_t m_nextFile = 0;
};
