// The connections that requests use: requests sent one after another from
// threads that each live for one request, as the explorer's navigations
// are, share one; requests at the same time have their own; closing the
// idle ones leaves those in use alone.
#include "listingserver.h"
#include "net/clientpool.h"
#include "net/http.h"
#include "remote/httpdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

TEST(Connections, FreshThreadsReuseOneConnection)
{
    testsupport::ListingServer server;
    for (int i = 0; i < 10; ++i)
        server.addFile("/f" + std::to_string(i) + "/a.doc", "x");
    int listed = 0;
    for (int i = 0; i < 10; ++i) {
        std::thread([&] {
            const auto entries = remote::httpdir(remote::ProxySettings(), "/f" + std::to_string(i) + "/",
                                                 server.baseUrl());
            listed += entries && entries->size() == 1 ? 1 : 0;
        }).join();
    }
    EXPECT_EQ(listed, 10);
    EXPECT_EQ(server.requestCount(), 10);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(Connections, RequestsAtTheSameTimeUseConnectionsOfTheirOwn)
{
    testsupport::ListingServer server;
    server.addFile("/d/a.doc", "x");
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
    EXPECT_EQ(listed, 24);
    EXPECT_LE(server.connectionCount(), 8);
}

TEST(Connections, ClosingTheIdleOnesSparesATransferUnderWay)
{
    testsupport::ListingServer server;
    server.addFile("/d/a.doc", "x");
    const std::string body(200000, 'b');
    server.addFile("/big.bin", body);
    server.setStalled("/big.bin", true);  // half the body, then nothing until released
    const auto listed = [&] {
        const auto entries = remote::httpdir(remote::ProxySettings(), std::string("/d/"), server.baseUrl());
        return entries && entries->size() == 1;
    };

    std::promise<void> begun;
    std::string received, failure;
    std::thread transfer([&] {
        remote::StreamHandlers handlers;
        bool first = true;
        handlers.onChunk = [&](const char *data, std::size_t n) {
            received.append(data, n);
            if (std::exchange(first, false))
                begun.set_value();
        };
        try {
            remote::http_request(remote::ProxySettings(), server.baseUrl() + "/big.bin", {}, handlers);
        } catch (const std::exception &e) {
            failure = e.what();
        }
    });
    EXPECT_EQ(begun.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

    // A listing meanwhile leaves its client idle, with its connection kept.
    EXPECT_TRUE(listed());
    EXPECT_EQ(server.connectionCount(), 2);
    remote::closeIdleConnections();
    EXPECT_TRUE(listed());
    EXPECT_EQ(server.connectionCount(), 3);

    // The transfer under way kept its connection, which serves on afterwards.
    server.setStalled("/big.bin", false);
    transfer.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(received == body) << received.size() << " bytes";
    EXPECT_TRUE(listed());
    EXPECT_EQ(server.connectionCount(), 3);
}
