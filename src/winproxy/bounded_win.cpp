#include "winproxy/bounded.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace winproxy {

std::optional<std::string> runBounded(const std::function<std::string()> &work, std::chrono::milliseconds limit,
                                      std::string &why)
{
    // Without fork the work runs on a thread of its own. At the deadline it
    // is left behind (it may spin until the process ends); what it shares
    // with the caller lives as long as either of them.
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<std::string> result;
        bool finished = false;
    };
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, work] {
            std::optional<std::string> result;
            try {
                result = work();
            } catch (...) {
            }
            std::lock_guard<std::mutex> g(shared->mutex);
            shared->result = std::move(result);
            shared->finished = true;
            shared->done.notify_all();
        }).detach();
    } catch (const std::exception &e) {
        why = std::string("can not start the evaluation: ") + e.what();
        return std::nullopt;
    }
    std::unique_lock<std::mutex> g(shared->mutex);
    if (!shared->done.wait_for(g, limit, [&] { return shared->finished; })) {
        why = "no answer within " + std::to_string(limit.count() / 1000) + " s";
        return std::nullopt;
    }
    if (!shared->result)
        why = ENDED_ABNORMALLY;
    return shared->result;
}

} // namespace winproxy
