// 1,000 listing requests from 10 threads against a local server that
// answers each request after 5 ms: requests per second and connections.
//   build/bench/remote/bench_httpdir [requests] [threads] [latency_ms]
#include "listingserver.h"
#include "remote/httpdir.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 10;
    const int latency = argc > 3 ? std::atoi(argv[3]) : 5;

    testsupport::ListingServer server;
    for (int i = 0; i < 50; ++i)
        server.addFile("/folder/file" + std::to_string(i) + ".doc", std::string(1000 + i, 'x'));
    server.setLatencyMs(latency);

    const remote::ProxySettings direct{};
    std::atomic<int> next{0}, failures{0};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // Each pass of the loop draws one number from the shared counter, so the threads split
            // the work unevenly but run exactly `total` requests together: with 1,000, the draws 0
            // to 999 go through, and each thread ends on its first draw of 1,000 or more.
            while (next++ < total) {
                try {
                    auto e = remote::httpdir(direct, std::string("/folder/"), server.baseUrl());
                    // 50 is the number of files added above; change both together.
                    if (!e || e->size() != 50)
                        ++failures;
                } catch (...) {
                    // An exception that left the thread's function would end the whole program, so
                    // it counts as a failure here.
                    ++failures;
                }
            }
        });
    for (auto &t : pool)
        t.join();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("requests: %d  threads: %d  latency: %d ms\n", total, threads, latency);
    // The floor is the server's waiting time shared evenly among the threads: 1000 * 5 / 1000 / 10
    // = 0.5 s.
    std::printf("wall: %.3f s  requests/s: %.1f  floor: %.3f s\n", secs, total / secs,
                total * latency / 1000.0 / threads);
    std::printf("connections opened: %d  failures: %d\n", server.connectionCount(), failures.load());
    return failures ? 1 : 0;
}
