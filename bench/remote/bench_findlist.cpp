// Parsing speed of listing pages: a large ordinary listing, and a small page
// of deeply nested tables (whose rows count once per enclosing table).
//   build/bench/remote/bench_findlist
#include "listing/listing.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string bigPage(int rows)
{
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body><table>"
                       "<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n";
    for (int i = 0; i < rows; ++i) {
        const bool dir = i % 10 == 0;
        const std::string name = (dir ? "TSGS2_" : "S2-23") + std::to_string(100000 + i) + (dir ? "" : ".zip");
        html += "<tr><td><img src=\"/icons/f.gif\" alt=\"\"></td><td><a href=\"" + name + "\">" + name
                + "</a></td><td>2023/04/30 12:34</td><td>" + (dir ? "" : std::to_string(i % 900) + ",5 KB")
                + "</td></tr>\n";
    }
    return html + "</table></body></html>\n";
}

// 2,000 tables, each inside a cell of the one before (left open, as the
// parser closes them at the end): about 30 KB. The innermost row is an entry
// of every table around it.
std::string nestedPage(int depth)
{
    std::string html = "<html><body>";
    for (int i = 0; i < depth; ++i)
        html += "<table><tr><td>";
    return html + "<table><tr><td></td><td>deep.zip</td><td>2023/04/30 12:34</td><td>1 KB</td></tr></table>\n";
}

void run(benchmark::State &state, const std::string &page)
{
    size_t n = 0;
    for (auto _ : state) {
        auto entries = remote::find_list(page);
        n = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    state.counters["entries"] = double(n);
    state.counters["page_KB"] = double(page.size()) / 1e3;
}

void BM_FindList20000(benchmark::State &state)
{
    run(state, bigPage(20000));
}
BENCHMARK(BM_FindList20000)->Unit(benchmark::kMillisecond);

void BM_FindListNested2000(benchmark::State &state)
{
    run(state, nestedPage(2000));
}
BENCHMARK(BM_FindListNested2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
