#include "net/clientpool.h"
#include "net/httperror.h"

#include <array>
#include <mutex>
#include <vector>

namespace remote {

namespace {

// Clients live on between requests and are lent to any thread, so that the
// connections they keep serve the next request to the same server whichever
// thread sends it: an explorer navigation runs on a fresh thread each time.
// Requests at the same time get clients of their own, so no connection is
// used by two threads at once; the clients share their DNS and TLS session
// caches.
class ClientPool {
public:
    ClientPool()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_share = curl_share_init();
        if (m_share) {
            curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, lock);
            curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, unlock);
            curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
            curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }

    Client take()
    {
        Client c;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (!m_idle.empty()) {
                c = m_idle.back();  // the most recently used keeps the warmest connections
                m_idle.pop_back();
            }
        }
        if (!c.curl) {
            c.curl = curl_easy_init();
            c.multi = curl_multi_init();
            if (!c.curl) {
                release(c);
                throw HttpError("Can not create an HTTP client");
            }
            if (m_share)
                curl_easy_setopt(c.curl, CURLOPT_SHARE, m_share);
        }
        // Not reset between requests (but see Client::resetBeforeUse): a
        // reset would also forget what the handle learnt of a proxy's
        // sign-in (the Digest nonce, the method picked), and every request
        // would begin with a 407 again. Each request sets every option it
        // uses instead.
        return c;
    }

    void prepare(Client &c)
    {
        if (!c.resetBeforeUse)
            return;
        curl_easy_reset(c.curl);
        if (m_share)
            curl_easy_setopt(c.curl, CURLOPT_SHARE, m_share);
        c.resetBeforeUse = false;
    }

    void give(Client c)
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (m_idle.size() < MAX_IDLE_CLIENTS) {
                m_idle.push_back(c);
                return;
            }
        }
        release(c);
    }

    // The idle clients go whole: a client's connections live in its multi
    // handle, and the lock is not held while they close.
    void closeIdle()
    {
        std::vector<Client> idle;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            idle.swap(m_idle);
        }
        for (const Client &c : idle)
            release(c);
    }

private:
    static constexpr size_t MAX_IDLE_CLIENTS = 16;

    static void release(Client c)
    {
        if (c.curl)
            curl_easy_cleanup(c.curl);
        if (c.multi)
            curl_multi_cleanup(c.multi);
    }
    static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self)
    {
        static_cast<ClientPool *>(self)->m_locks[size_t(data) % CURL_LOCK_DATA_LAST].lock();
    }
    static void unlock(CURL *, curl_lock_data data, void *self)
    {
        static_cast<ClientPool *>(self)->m_locks[size_t(data) % CURL_LOCK_DATA_LAST].unlock();
    }

    std::mutex m_mutex;
    std::vector<Client> m_idle;
    CURLSH *m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
};

ClientPool &pool()
{
    // Never destroyed: workers may still be running when the process ends.
    static ClientPool *instance = new ClientPool;
    return *instance;
}

} // namespace

PooledClient::PooledClient() : m_client(pool().take()) {}

PooledClient::~PooledClient()
{
    pool().give(m_client);
}

void prepareClient(Client &client)
{
    pool().prepare(client);
}

void initClientPool()
{
    pool();
}

void closeIdleConnections()
{
    pool().closeIdle();
}

} // namespace remote
