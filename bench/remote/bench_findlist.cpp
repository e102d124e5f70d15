// Parsing speed of a large listing page.
//   build/bench/remote/bench_findlist
#include "remote/listing.h"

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

void BM_FindList20000(benchmark::State &state)
{
    const std::string page = bigPage(20000);
    size_t n = 0;
    for (auto _ : state) {
        auto entries = remote::find_list(page);
        n = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    state.counters["entries"] = double(n);
    state.counters["page_MB"] = double(page.size()) / 1e6;
}
BENCHMARK(BM_FindList20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
