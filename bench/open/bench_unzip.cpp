// Opening a ~200 MB archive of 2,000 entries: extraction throughput of
// unzip_open compared with the `unzip` command on the same file, and the cost
// of a second open (the folder exists) compared with a plain folder listing.
#include "remote/desktop.h"
#include "veltrane/veltraneutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int ENTRIES = 2000;
// An odd number, so the median is a measured round.
constexpr int ROUNDS = 3;

// Swallows the requests to open a file or link, so that the benchmark starts no viewer and
// measures none.
class NoDesktop : public remote::Desktop {
public:
    void openPath(const std::string &) override {}
    void openUrl(const std::string &) override {}
};

// Xorshift generator with a fixed start, so each run writes the same archive contents. The state
// must not be 0: shifts and exclusive ors would keep it there for good.
struct Rng {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// Text of words from a large vocabulary with numbers mixed in: deflate gets
// it to about a third, like real documents, but not to nothing.
std::string entryData(Rng &rng, size_t size, const std::vector<std::string> &words)
{
    std::string d;
    // The last token may overshoot: at most 10 characters and a separator are added to size - 1,
    // which the spare 32 bytes cover without a reallocation.
    d.reserve(size + 32);
    while (d.size() < size) {
        const uint64_t r = rng.next();
        if (r % 7 == 0)
            d += std::to_string(r % 1000003);
        else
            d += words[r % words.size()];
        // Takes the upper half of the number, so the line breaks do not follow from the choice of
        // word.
        d += (r >> 32) % 13 == 0 ? '\n' : ' ';
    }
    d.resize(size);
    return d;
}

// Returns the unpacked size in bytes, the base of the MB/s figures. Any failure to create or write
// the archive ends the program.
uint64_t writeArchive(const std::string &path)
{
    Rng rng;
    std::vector<std::string> words;
    for (int i = 0; i < 5000; ++i) {
        std::string w;
        const int len = 2 + rng.next() % 9;
        for (int k = 0; k < len; ++k)
            w += static_cast<char>('a' + rng.next() % 26);
        words.push_back(w);
    }
    int code = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(1);
    }
    uint64_t total = 0;
    for (int i = 0; i < ENTRIES; ++i) {
        // 50,000 to 149,999 bytes, about 100,000 on average; times 2,000 entries this gives the
        // 200 MB.
        const size_t size = 50000 + rng.next() % 100000;
        const std::string data = entryData(rng, size, words);
        // libzip reads the buffers only in zip_close, long after data is gone, and frees them
        // itself because of the last argument 1; hence malloc and not new. Until then all the
        // entries are in memory.
        void *copy = std::malloc(data.size());
        std::copy(data.begin(), data.end(), static_cast<char *>(copy));
        // Entry 150 becomes TSGS2_101/Docs/S2-2410150.txt: 100 entries to a folder, every third
        // one a .txt.
        const std::string name = "TSGS2_" + std::to_string(100 + i / 100) + "/Docs/S2-24" + std::to_string(10000 + i)
                                 + (i % 3 ? ".doc" : ".txt");
        zip_file_add(z, name.c_str(), zip_source_buffer(z, copy, data.size(), 1), 0);
        total += data.size();
    }
    // The compression and writing happen here, so most errors show only now.
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return total;
}

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// Sorts its own copy. For an even count it takes the upper of the two middle values: the 11th of
// 20.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The argument chooses the disk to measure; both extractions write below it.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir tmp(root + "/kestrune-bench-XXXXXX");
    NoDesktop desktop;
    remote::setDesktop(&desktop);

    const std::string zip = tmp.path().toStdString() + "/S2-bench.zip";
    // Where unzip_open unpacks: the archive's path without .zip. The rounds delete it and the
    // listing reads it, so it has to match.
    const std::string folder = tmp.path().toStdString() + "/S2-bench";
    QElapsedTimer t;
    t.start();
    const uint64_t bytes = writeArchive(zip);
    const double mb = bytes / 1e6;
    std::printf("archive: %d entries, %.1f MB unpacked, %.1f MB packed (written in %.1f s)\n", ENTRIES, mb,
                QFileInfo(QString::fromStdString(zip)).size() / 1e6, seconds(t));

    std::vector<double> ours, theirs;
    for (int round = 0; round < ROUNDS; ++round) {
        // An existing folder would turn this into the cheap second open. The removal stays outside
        // the measured time.
        QDir(QString::fromStdString(folder)).removeRecursively();
        t.restart();
        veltraneutil::unzip_open(zip, [](const std::string &) {});
        ours.push_back(seconds(t));

        const QString other = tmp.path() + "/by-unzip";
        QDir(other).removeRecursively();
        t.restart();
        // -o overwrites without asking, so the command cannot stop at a prompt. Its time includes
        // starting the process.
        const int rc = QProcess::execute("unzip", {"-q", "-o", QString::fromStdString(zip), "-d", other});
        theirs.push_back(seconds(t));
        if (rc != 0) {
            std::fprintf(stderr, "unzip exited with %d\n", rc);
            return 1;
        }
        std::printf("round %d: unzip_open %.2f s (%.0f MB/s), unzip command %.2f s (%.0f MB/s)\n", round + 1,
                    ours.back(), mb / ours.back(), theirs.back(), mb / theirs.back());
    }
    std::printf("median:  unzip_open %.0f MB/s, unzip command %.0f MB/s\n", mb / median(ours),
                mb / median(theirs));

    std::vector<double> again, listing;
    // The folder of the last round is still there, so each unzip_open below is a repeated open.
    for (int round = 0; round < 20; ++round) {
        t.restart();
        veltraneutil::unzip_open(zip, [](const std::string &) {});
        again.push_back(seconds(t));
        t.restart();
        // Unsorted and with hidden and system entries, this is the bare cost of reading the
        // folder.
        const auto names = QDir(QString::fromStdString(folder))
                               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                          QDir::Unsorted);
        listing.push_back(seconds(t));
        // An empty listing means nothing was unpacked there, and the comparison would be void.
        if (names.isEmpty())
            return 1;
    }
    std::printf("second open: %.3f ms (median of 20); folder listing alone %.3f ms\n", median(again) * 1e3,
                median(listing) * 1e3);
    // The registered object is local to main, so it is withdrawn before it is destroyed.
    remote::setDesktop(nullptr);
    return 0;
}
