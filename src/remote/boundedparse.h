#pragma once
// gumbo's parse held to a memory bound, a cancel flag and a time bound. gumbo
// has none of these and frees its tree by recursion (a deep page overflows
// the stack): here every block it takes comes from this object, which stops
// the parse when a bound is passed and frees the blocks itself, without
// walking the tree.
#include "remote/blockpool.h"

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <string_view>

#include <gumbo.h>

namespace remote {

// Memory that the parses of one page share while they run at once, so that
// together they hold no more than one parse may. Each takes it in steps as
// it grows and gives all back when it ends.
class SharedBudget {
public:
    explicit SharedBudget(std::size_t bytes) : m_left(bytes) {}
    bool take(std::size_t bytes);
    void giveBack(std::size_t bytes) { m_left.fetch_add(bytes); }

private:
    std::atomic<std::size_t> m_left;
};

// A parse that would have passed its share of a SharedBudget: it has
// released all it held and may be tried again alone.
struct ParseDeferred {};

struct ParseLimits {
    const std::atomic<bool> *cancel = nullptr;
    std::size_t maxBytes = 0;
    // When set, also held to what is left of it (ParseDeferred).
    SharedBudget *shared = nullptr;
    // Processor time of the parsing thread, not time on the clock: a busy
    // machine slows a parse without making the page any costlier.
    std::chrono::nanoseconds cpuTime = std::chrono::nanoseconds::max();
};

class BoundedParse {
public:
    // Raises ListingError when a bound is passed or the flag is set.
    BoundedParse(std::string_view html, const ParseLimits &limits);
    ~BoundedParse();
    BoundedParse(const BoundedParse &) = delete;
    BoundedParse &operator=(const BoundedParse &) = delete;

    const GumboNode *document() const { return m_output ? m_output->document : nullptr; }
    // The most that the parse held at once.
    std::size_t peakBytes() const { return m_peak; }
    // What the tree holds now.
    std::size_t heldBytes() const { return m_held; }

private:
    enum class Stop { None, Memory, Cancelled, Time, Deferred };
    static std::chrono::nanoseconds threadCpuTime();

    static void *allocate(void *self, std::size_t size);
    static void deallocate(void *self, void *ptr);
    bool run(std::string_view html);
    [[noreturn]] void stop(Stop why);
    void releaseAll();

    ParseLimits m_limits;
    std::chrono::nanoseconds m_cpuStart;
    GumboOptions m_options;
    GumboOutput *m_output = nullptr;
    BlockPool m_pool;
    std::size_t m_held = 0;
    std::size_t m_peak = 0;
    std::size_t m_granted = 0;  // taken from m_limits.shared
    unsigned m_calls = 0;
    Stop m_stop = Stop::None;
    std::jmp_buf m_escape;
};

} // namespace remote
