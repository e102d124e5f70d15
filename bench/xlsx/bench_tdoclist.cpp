// A meeting's list of 10,000 documents: reading the workbook (as the
// explorer's background task does, on one core) and filtering the folder's
// table by a word of the titles (one keystroke on the GUI thread); the
// columns that the list adds, with their sort keys.
//   build/bench/xlsx/bench_tdoclist
// The workbook is written here, with its texts in a shared strings part as
// Excel writes them.
#include "veltrane/foldertablemodel.h"
#include "veltrane/tdoccolumns.h"
#include "veltrane/tdoclist.h"
#include "workbookwriter.h"
#include "xlsx/workbook.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdio>

namespace {

const int ROWS = 10000;

std::string number(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "S2-24%05d", i + 1);
    return text;
}

const QByteArray &workbook()
{
    static const QByteArray bytes = [] {
        const char *words[] = {"satellite", "slicing", "roaming", "timers", "edge", "positioning", "policy",
                               "charging", "session", "mobility", "security", "analytics", "multicast"};
        const char *sources[] = {"Nokia, Nokia Shanghai Bell", "Ericsson", "Huawei, HiSilicon", "Qualcomm Incorporated",
                                 "Samsung", "ZTE", "China Mobile", "Intel", "Apple", "Vivo"};
        testxlsx::Rows rows{{"TDoc", "Title", "Source", "Type", "For", "Agenda item", "Agenda item description",
                             "TDoc Status", "Is revision of", "Revised to"}};
        // Texts that compress as poorly as real ones: a workbook of about
        // 3 MB.
        unsigned seed = 1;
        const auto noise = [&seed](int length) {
            std::string text;
            for (int k = 0; k < length; ++k) {
                seed = seed * 1103515245u + 12345u;
                text += char('a' + (seed >> 16) % 26);
                if ((seed >> 8) % 7 == 0)
                    text += ' ';
            }
            return text;
        };
        for (int i = 0; i < ROWS; ++i) {
            const std::string title = std::string("Study of ") + words[i % 13] + " and " + words[(i / 13) % 13] +
                                      " for release 19, solution " + std::to_string(i) + " " + noise(90);
            rows.push_back({number(i), title, sources[i % 10], "pCR", "Approval",
                            std::to_string(8 + i % 5) + "." + std::to_string(i % 12), noise(240), "noted",
                            i % 7 == 0 ? number(i - 1) : "", i % 9 == 0 ? number(i + 1) : ""});
        }
        return QByteArray::fromStdString(testxlsx::sharedStringsWorkbook(rows));
    }();
    return bytes;
}

void BM_ReadTdocList(benchmark::State &state)
{
    const QByteArray &bytes = workbook();
    std::size_t entries = 0;
    for (auto _ : state) {
        const tdoclist::List list = tdoclist::readList(xlsx::readFirstSheet(bytes));
        entries = std::size_t(list.byNumber.size());
        benchmark::DoNotOptimize(entries);
    }
    state.counters["rows"] = double(entries);
    state.counters["workbook_bytes"] = double(bytes.size());
}
BENCHMARK(BM_ReadTdocList)->Unit(benchmark::kMillisecond);

FolderRows listingRows()
{
    FolderRows rows;
    for (int i = 0; i < ROWS; ++i)
        rows.push_back({QString::fromStdString(number(i)) + QStringLiteral(".zip"), QStringLiteral("<FILE>"),
                        QStringLiteral("2024/02/26 10:00"), QStringLiteral("120 KB")});
    return rows;
}

// The added columns with their sort keys: made in the background, and on
// the GUI thread when a folder shows again with its list in hand.
void BM_TdocColumns(benchmark::State &state)
{
    const tdoclist::List list = tdoclist::readList(xlsx::readFirstSheet(workbook()));
    const FolderRows rows = listingRows();
    for (auto _ : state) {
        TdocColumns columns(rows, list);
        benchmark::DoNotOptimize(columns.titled());
    }
}
BENCHMARK(BM_TdocColumns)->Unit(benchmark::kMillisecond);

// Two words in turn, neither inside the other: each keystroke filters the
// whole listing, not only the rows the text before left.
void BM_FilterByTitle(benchmark::State &state)
{
    const tdoclist::List list = tdoclist::readList(xlsx::readFirstSheet(workbook()));
    const FolderRows rows = listingRows();
    FolderTableModel model(rows, {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Date"),
                                  QStringLiteral("Size")});
    model.setTdocColumns(std::make_shared<TdocColumns>(rows, list));
    const QString words[] = {QStringLiteral("positioning"), QStringLiteral("multicast")};
    int i = 0;
    for (auto _ : state) {
        model.setFilterText(words[i++ % 2]);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["shown"] = double(model.rowCount());
}
BENCHMARK(BM_FilterByTitle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
