// The memory of a mirror's tree at its bound of 3,000,000 files and folders
// (1,000 meeting folders of 3,000 documents each, below a chain of `depth`
// folders of 60-byte names), and the failure report when every file of it
// failed: the resident growth of each step. Linux only (reads /proc).
//   build/bench/mirror/bench_treememory [depth]     (default 2)
#include "mirror/Tree.h"
#include "mirror/failurereport.h"
#include "mirror/mirror.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

long rssKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    constexpr int FOLDERS = 1000, FILES = 3000;
    const int DEPTH = argc > 1 ? std::atoi(argv[1]) : 2;
    const long start = rssKb();
    Tree::RootNode root("/tsg_sa/WG2_Arch");
    Tree::DirNode *deep = &root;
    for (int level = 0; level < DEPTH; ++level)
        deep = &Tree::DirNode::create(*deep, std::string(60, char('a' + level % 26)), "2024/02/29 17:03");
    std::vector<Tree::DirNode *> folders;
    for (int f = 0; f < FOLDERS; ++f)
        folders.push_back(&Tree::DirNode::create(*deep, "TSGS2_" + std::to_string(100 + f), "2024/02/29 17:03"));
    for (Tree::DirNode *folder : folders)
        for (int i = 0; i < FILES; ++i)
            Tree::FileNode::create(*folder, "S2-24" + std::to_string(10000 + i) + ".zip", std::to_string(i % 900) + ",5 KB",
                                   "2024/02/29 17:03");
    const long tree = rssKb();
    std::printf("tree of %d files and folders, %d levels: %.0f MB resident\n", root.nfiles + root.nfolders, DEPTH + 2,
                (tree - start) / 1024.0);

    // Every file failed: what the run's list keeps of them, and the report.
    std::vector<MirrorFailure> failures;
    std::size_t unlisted = 0;
    const std::string base = "https://www.3gpp.org/ftp/tsg_sa/WG2_Arch";
    for (Tree::DirNode *folder : folders)
        for (const auto &child : folder->children) {
            if (failures.size() == Mirror::MAX_LISTED_FAILURES) {
                ++unlisted;
                continue;
            }
            const std::string relative = child->fullpath();
            failures.push_back({MirrorFailure::Kind::File, "/tsg_sa/WG2_Arch" + relative, "/home/u/copy" + relative,
                                "HTTP 404: " + base + relative, relative});
        }
    const long listed = rssKb();
    std::printf("%zu failures listed, %zu counted: %.0f MB resident more\n", failures.size(), unlisted,
                (listed - tree) / 1024.0);
    const std::string report = failureReport(base, "/home/u/copy", failures, unlisted);
    std::printf("their report: %.1f MB of text\n", report.size() / (1024.0 * 1024.0));
    return 0;
}
