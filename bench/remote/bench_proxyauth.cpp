// Listings through a local proxy that asks for Basic, Digest or NTLM (and
// none, for comparison), from 10 threads: requests per second, and what the
// proxy saw for each listing (requests, refusals on the way, handshakes).
//   build/bench/remote/bench_proxyauth [listings] [threads]
#include "authproxy.h"
#include "listingserver.h"
#include "remote/httpdir.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using testsupport::AuthProxy;

int main(int argc, char **argv)
{
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 10;

    testsupport::ListingServer server;
    for (int i = 0; i < 50; ++i)
        server.addFile("/folder/file" + std::to_string(i) + ".doc", std::string(1000 + i, 'x'));

    // The empty list stands for a proxy that asks for no credentials, the baseline for the other
    // three rows.
    const std::pair<const char *, std::vector<AuthProxy::Method>> kinds[] = {
        {"none", {}},
        {"Basic", {AuthProxy::Method::Basic}},
        {"Digest", {AuthProxy::Method::Digest}},
        {"NTLM", {AuthProxy::Method::NTLM}},
    };
    std::printf("%-7s %10s %14s %14s %12s %11s %8s\n", "method", "listings/s", "proxy req/list", "407 per list",
                "connections", "handshakes", "failed");
    for (const auto &[name, methods] : kinds) {
        // A new proxy for each method starts its counts at zero, so each row shows that method
        // alone. The listing server is shared by all four.
        AuthProxy proxy(methods, "bench", "bench-pw");
        remote::ProxySettings settings;
        // The user and password go into the proxy's address only when it asks for them, and must
        // match those given to the proxy above.
        settings.setProxyConfiguration(methods.empty() ? proxy.address() : "http://bench:bench-pw@" + proxy.address());
        std::atomic<int> next{0}, failures{0};
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                // The shared counter deals out the listings: `total` draws get through, however
                // the threads divide them.
                while (next++ < total) {
                    try {
                        const auto e = remote::httpdir(settings, std::string("/folder/"), server.baseUrl());
                        // Adds one if there is no listing or it does not have the 50 files added
                        // above.
                        failures += !e || e->size() != 50;
                    } catch (...) {
                        ++failures;
                    }
                }
            });
        for (auto &t : pool)
            t.join();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Read after the joins, so that the list covers every listing of this round.
        const auto requests = proxy.requests();
        int refused = 0;
        // 407 is HTTP's "Proxy Authentication Required". If 1,000 listings took 2,000 requests,
        // 1,000 of them refused, the row would show 2.00 requests and 1.00 refusals per listing.
        for (const auto &r : requests)
            refused += r.status == 407;
        std::printf("%-7s %10.0f %14.2f %14.2f %12d %11d %8d\n", name, total / s, double(requests.size()) / total,
                    double(refused) / total, proxy.connectionCount(), proxy.handshakeCount(), failures.load());
    }
    return 0;
}
