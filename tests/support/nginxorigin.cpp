/*
 * Runs nginx as a child process over a temporary folder and reads back the requests it answered.
 * The constructor makes the folder, and start() writes the configuration, spawns the child and
 * waits until its port takes a connection. Listing pages describe the tree as it stands when
 * writeListingPages() runs, so files have to be added before it. Requests come from the access
 * log, where a marker request shows that the log has caught up. The destructor ends the child
 * before it removes the folder the child works in.
 */
#include "nginxorigin.h"

#include "loopback.h"

#include "listingserver.h"
#include "scopedenv.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace testsupport {

namespace {

const char *const NGINX = "/usr/sbin/nginx";

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes through the text once, so the "&" of an entity just written is not escaped again: "a&b"
// becomes "a&amp;b". With the quotes replaced too, the result fits a double-quoted attribute as
// well as a table cell.
std::string escaped(const std::string &s)
{
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string folderDate(fs::file_time_type t)
{
    // The file clock and the system clock may count from different epochs, so the time is carried
    // over as its distance from now. addFile() does the same in the other direction.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        t - fs::file_time_type::clock::now() + std::chrono::system_clock::now().time_since_epoch());
    const std::time_t when = std::time_t(seconds.count());
    std::tm tm{};
    ::gmtime_r(&when, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &tm);
    return text;
}

} // namespace

NginxOrigin::NginxOrigin()
{
    if (::access(NGINX, X_OK) != 0) {
        // Returning here leaves m_dir empty and m_pid at -1, so the destructor has nothing to
        // undo.
        m_failure = std::string(NGINX) + " is not installed";
        return;
    }
    // mkdtemp replaces the X's in place, which is why this is a writable array and not a pointer
    // to a literal.
    char folder[] = "/tmp/kestrune-nginx.XXXXXX";
    if (!::mkdtemp(folder)) {
        m_failure = "no temporary folder";
        return;
    }
    m_dir = folder;
    fs::create_directories(root());
    fs::create_directories(m_dir + "/temp");
    // Another process may take the port between its choice and nginx's bind:
    // a few ports are tried.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (start())
            return;
    m_failure = "nginx did not start: " + readAll(m_dir + "/error.log");
}

// Each attempt takes a new port and rewrites nginx.conf. m_pid is set only after a connection
// succeeds; on the other paths the child never existed, has been reaped, or is killed and reaped,
// so no attempt leaves a process behind for the next.
bool NginxOrigin::start()
{
    m_port = testsupport::freeLoopbackPort();
    const std::string t = m_dir + "/temp";
    // One process in the foreground, as the test's own user: no master, no
    // workers of another user that could not read the temporary folder.
    std::ofstream(m_dir + "/nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << m_dir << "/nginx.pid;\n"
        << "error_log " << m_dir << "/error.log warn;\n"
        << "events { worker_connections 256; }\n"
        << "http {\n"
        << "  types { text/html html; text/plain txt; }\n  default_type application/octet-stream;\n"
        << "  log_format lines '$status $request_uri';\n  access_log " << m_dir << "/access.log lines;\n"
        << "  client_body_temp_path " << t << "/body;\n  proxy_temp_path " << t << "/proxy;\n"
        << "  fastcgi_temp_path " << t << "/fastcgi;\n  uwsgi_temp_path " << t << "/uwsgi;\n"
        << "  scgi_temp_path " << t << "/scgi;\n"
        << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << root() << ";\n"
        << "    index index.html;\n  }\n}\n";
    // argv keeps pointers into these strings, so they need names that live past the spawn. The -e
    // option sends errors from before the configuration is read to the same log that the
    // constructor quotes on failure.
    const std::string conf = m_dir + "/nginx.conf";
    const std::string errors = m_dir + "/error.log";
    char *const argv[] = {const_cast<char *>(NGINX), const_cast<char *>("-p"), const_cast<char *>(m_dir.c_str()),
                          const_cast<char *>("-c"), const_cast<char *>(conf.c_str()), const_cast<char *>("-e"),
                          const_cast<char *>(errors.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, NGINX, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // waitpid gives 0 while the child runs and its pid once it has ended, which also reaps it,
        // so nothing is left to kill on this path.
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return false;  // it ended: the port was taken
        if (const int fd = connectLoopback(m_port); fd >= 0) {
            ::close(fd);
            m_pid = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

NginxOrigin::~NginxOrigin()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (!m_dir.empty()) {
        // With an error code, a removal that fails does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

std::string NginxOrigin::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void NginxOrigin::addFile(const std::string &path, const std::string &content, std::int64_t mtime)
{
    // The strings are joined with + because `path` begins with "/": the path operator / would take
    // it as absolute and drop the root.
    const fs::path file = root() + path;
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement. Were it still open, a later
    // flush would overwrite the modification time set below.
    std::ofstream(file, std::ios::binary) << content;
    const auto when = fs::file_time_type::clock::now()
                      + (std::chrono::seconds(mtime) - std::chrono::system_clock::now().time_since_epoch());
    fs::last_write_time(file, std::chrono::time_point_cast<fs::file_time_type::duration>(when));
}

void NginxOrigin::writeListingPages() const
{
    // The recursive iterator does not yield its starting folder, so the root is put in by hand.
    // All folders are gathered before any page is written, so the walk does not run over files
    // being created.
    std::vector<fs::path> folders{root()};
    for (const auto &e : fs::recursive_directory_iterator(root()))
        if (e.is_directory())
            folders.push_back(e.path());
    // A parent comes before its subfolders here, so on a first run its page takes their dates
    // before a new index.html in them changes those dates.
    for (const fs::path &folder : folders) {
        std::vector<fs::directory_entry> entries;
        // Leaves out the page itself, so a second call does not list the index.html of the first.
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().filename() != "index.html")
                entries.push_back(e);
        // Directory iteration has no set order; sorting by path makes the pages repeatable.
        std::sort(entries.begin(), entries.end());
        std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table>\n"
                           "<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n";
        for (const auto &e : entries) {
            const std::string name = e.path().filename().string();
            const bool dir = e.is_directory();
            // A folder "x" gets the link "x/", the text "x" and an empty size cell; a file has no
            // slash and shows its size.
            html += "<tr><td></td><td><a href=\"" + escaped(name) + (dir ? "/" : "") + "\">" + escaped(name)
                    + "</a></td><td>" + folderDate(e.last_write_time()) + "</td><td>"
                    + (dir ? std::string() : sizeText(e.file_size())) + "</td></tr>\n";
        }
        html += "</table>\n</body></html>\n";
        std::ofstream(folder / "index.html", std::ios::binary) << html;
    }
}

std::vector<std::string> NginxOrigin::requests()
{
    // nginx logs a request after answering it: a last request of its own,
    // once logged, says that every earlier one is too.
    const std::string mark = "/.logged-" + std::to_string(++m_marks);
    httplib::Client(baseUrl()).Get(mark.c_str());
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Each round reads the whole log again, so the lines of the round before are dropped
        // first.
        lines.clear();
        std::istringstream log(readAll(m_dir + "/access.log"));
        bool marked = false;
        for (std::string line; std::getline(log, line);) {
            // Markers of this and earlier calls are kept out of the result. From "404 /.logged-3"
            // the text after the first space is "/.logged-3", which is compared whole, so marker 3
            // does not match marker 31.
            if (line.find(" /.logged-") != std::string::npos) {
                marked = marked || line.substr(line.find(' ') + 1) == mark;
                continue;
            }
            lines.push_back(line);
        }
        // After ten seconds without the marker, the lines logged so far are returned and no error
        // is raised.
        if (marked || std::chrono::steady_clock::now() >= deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void NginxOrigin::clearRequests()
{
    // Empties the file in place. nginx keeps its log open for appending, so its next line lands at
    // the new end; a deleted file would go on taking the lines unseen.
    std::ofstream(m_dir + "/access.log", std::ios::trunc);
}

} // namespace testsupport
