// What the look at a folder costs the GUI thread when its listing is shown:
// the marks against the last look and the new look (a Docs folder of 5,000
// documents), and the store's read and write with 20,000 folders kept.
//   build/bench/veltrane/bench_looks
#include "veltrane/folderlook.h"
#include "veltrane/lookstore.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

FolderRows docsFolder(int count, int minuteOffset)
{
    FolderRows rows;
    for (int i = 0; i < count; ++i) {
        // Each row is a minute later than the one before, from 2024/10/14 00:00. Row 1500 at
        // offset 0 is S2-2401500.zip at 2024/10/15 01:00: 1500 / 1440 = 1 day, 25 % 24 = hour 1,
        // minute 0. The date stays within October while `minute` is below 25,920, which the 20,000
        // rows used here respect.
        const int minute = i + minuteOffset;
        rows.push_back({QStringLiteral("S2-24%1.zip").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("<FILE>"),
                        QStringLiteral("2024/10/%1 %2:%3")
                            .arg(14 + minute / 1440)
                            .arg((minute / 60) % 24, 2, 10, QLatin1Char('0'))
                            .arg(minute % 60, 2, 10, QLatin1Char('0')),
                        QStringLiteral("120 KB")});
    }
    return rows;
}

void BM_MarksAndLook(benchmark::State &state)
{
    // The earlier folder lacks the last 25 rows and is otherwise identical, so at 5,000 the marks
    // compare 4,975 known documents with 5,000.
    const FolderRows before = docsFolder(int(state.range(0)) - 25, 0);
    const FolderRows now = docsFolder(int(state.range(0)), 0);
    const FolderLook last = folderlook::lookAt(before, 1);
    for (auto _ : state) {
        const NewMarks marks = folderlook::marksSince(last, now);
        benchmark::DoNotOptimize(marks.count());
        benchmark::DoNotOptimize(folderlook::lookAt(now, 2));
    }
}
BENCHMARK(BM_MarksAndLook)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_StoreReadAndWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const LookStore store(QDir(dir.path()).filePath("looks.db").toStdString());
    const FolderLook look = folderlook::lookAt(docsFolder(50, 0), 1);
    // Filled before the timed loop, so only the read and write on a full store count.
    for (int i = 0; i < int(state.range(0)); ++i)
        store.keep(QStringLiteral("https://www.3gpp.org/ftp"), QStringLiteral("/tsg_sa/WG2_Arch/M%1/Docs/").arg(i),
                   look);
    int i = 0;
    for (auto _ : state) {
        // Cycles through M0 to M99, all kept above, so each read asks for a folder the store was
        // given; 200 iterations visit each twice.
        const QString path = QStringLiteral("/tsg_sa/WG2_Arch/M%1/Docs/").arg(i++ % 100);
        benchmark::DoNotOptimize(store.last(QStringLiteral("https://www.3gpp.org/ftp"), path));
        store.keep(QStringLiteral("https://www.3gpp.org/ftp"), path, look);
    }
}
// With a fixed iteration count the library need not call the function again to find one, which
// would repeat the long fill.
BENCHMARK(BM_StoreReadAndWrite)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
