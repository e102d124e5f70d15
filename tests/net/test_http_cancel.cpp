#include "rawserver.h"
#include "net/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using testsupport::RawServer;

// A server that sends its header fields and then nothing: the transfer
// stalls, and only the stall limit (a minute) would end it without a cancel.
TEST(HttpCancel, ACancelEndsAStalledTransferLongBeforeTheStallLimit)
{
    RawServer server;
    RawServer::Answer stalled;
    stalled.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nContent-Type: application/zip\r\n\r\n";
    server.setAnswer("/stalled.zip", stalled);

    std::atomic<bool> cancel{false};
    remote::RequestOptions options;
    options.cancel = &cancel;
    options.stallSeconds = 60;
    auto transfer = std::async(std::launch::async, [&] {
        try {
            remote::http_request(remote::ProxySettings(), server.baseUrl() + "/stalled.zip", options);
        } catch (const remote::HttpError &e) {
            return e.kind();
        }
        return remote::FailureKind::Other;
    });
    const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.requestsOf("/stalled.zip") == 0 && std::chrono::steady_clock::now() < asked)
        std::this_thread::yield();
    ASSERT_EQ(server.requestsOf("/stalled.zip"), 1);

    cancel = true;
    // A few seconds, against the minute of the stall limit.
    ASSERT_EQ(transfer.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the cancel did not end the stalled transfer";
    EXPECT_EQ(transfer.get(), remote::FailureKind::Cancelled);
}
