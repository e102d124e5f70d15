// Requests sent one after another from threads that each live for one
// request, as the explorer's navigations are: they share one connection.
#include "listingserver.h"
#include "remote/listing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(Connections, FreshThreadsReuseOneConnection)
{
    testsupport::ListingServer server;
    for (int i = 0; i < 10; ++i)
        server.addFile("/f" + std::to_string(i) + "/a.doc", "x");
    int listed = 0;
    for (int i = 0; i < 10; ++i) {
        // Joined at once, so no two requests overlap and the thread can use i and listed by
        // reference without a lock.
        std::thread([&] {
            const auto entries = remote::httpdir(remote::ProxySettings(), "/f" + std::to_string(i) + "/",
                                                 server.baseUrl());
            listed += entries && entries->size() == 1 ? 1 : 0;
        }).join();
    }
    EXPECT_EQ(listed, 10);
    EXPECT_EQ(server.requestCount(), 10);
    // Each thread has ended before the next starts, so the connection has to outlive the thread
    // that opened it.
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(Connections, RequestsAtTheSameTimeUseConnectionsOfTheirOwn)
{
    testsupport::ListingServer server;
    server.addFile("/d/a.doc", "x");
    // The delay makes the threads' requests overlap; without it they might run one by one and
    // share a connection.
    server.setLatencyMs(50);
    std::atomic<int> listed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 3; ++k) {
                const auto entries = remote::httpdir(remote::ProxySettings(), std::string("/d/"), server.baseUrl());
                listed += entries && entries->size() == 1 ? 1 : 0;
            }
        });
    for (auto &t : threads)
        t.join();
    // 8 threads with 3 requests each.
    EXPECT_EQ(listed, 24);
    // Only an upper bound: a thread that starts late may take over a connection that is idle
    // again.
    EXPECT_LE(server.connectionCount(), 8);
}
