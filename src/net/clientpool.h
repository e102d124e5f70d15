#pragma once
// The libcurl clients that requests borrow: see ClientPool in clientpool.cpp.
#include <curl/curl.h>

namespace remote {

// A client: an easy handle and the multi handle it runs on, which holds
// the connections kept alive.
struct Client {
    CURL *curl = nullptr;
    CURLM *multi = nullptr;
    // The handle keeps what it learnt of a proxy's sign-in from one request
    // to the next; after a Negotiate exchange it is reset instead, so that
    // libcurl asks first and the next request on an authenticated
    // connection carries no new token.
    bool resetBeforeUse = false;
};

// A client of the pool for the length of one request.
class PooledClient {
public:
    PooledClient();
    ~PooledClient();
    PooledClient(const PooledClient &) = delete;
    PooledClient &operator=(const PooledClient &) = delete;
    Client &get() { return m_client; }

private:
    Client m_client;
};

// Sets the handle's options back to libcurl's defaults (its connections
// stay with the multi handle), when resetBeforeUse asks for it.
void prepareClient(Client &client);

// Sets up libcurl and the pool (see initNetwork()).
void initClientPool();

// Closes the connections that the pool's idle clients keep alive, so that
// no server is left holding them open; the next requests open new ones
// (the DNS and TLS session caches stay). Clients lent out at the moment
// keep theirs. Safe to call from any thread while requests run.
void closeIdleConnections();

} // namespace remote
