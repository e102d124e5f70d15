#pragma once
// Debian's nginx as the origin server, on loopback: it serves a folder of
// its own, with index.html as each folder's page, and answers a folder
// asked for without its trailing "/" with a 301 that adds it, as real
// servers do. Its configuration, logs and pid file stay in a temporary
// folder; it runs in the foreground as a child of the test.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class NginxOrigin {
public:
    NginxOrigin();
    ~NginxOrigin();
    NginxOrigin(const NginxOrigin &) = delete;
    NginxOrigin &operator=(const NginxOrigin &) = delete;

    // Why it does not run ("" when it does).
    const std::string &failure() const { return m_failure; }
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"
    // The folder it serves.
    std::string root() const { return m_dir + "/root"; }

    // A file below the root (`path` begins with "/"), parents created, with
    // this modification time.
    void addFile(const std::string &path, const std::string &content, std::int64_t mtime);
    // A listing page (index.html) in every folder below the root, naming its
    // files and folders as the archive's pages do.
    void writeListingPages() const;

    // "STATUS TARGET" of every request answered since the start or the last
    // clearRequests(), in order.
    std::vector<std::string> requests();
    void clearRequests();

private:
    bool start();

    std::string m_dir;
    std::string m_failure;
    int m_port = 0;
    int m_pid = -1;
    int m_marks = 0;
};

} // namespace testsupport
