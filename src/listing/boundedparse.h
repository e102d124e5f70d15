#pragma once
// gumbo's parse held to bounds on what it really builds: its memory, the
// depth of its tree, its processor time, and a cancel flag. gumbo has none
// of these, so all are checked from its allocator hook: every block it
// takes comes from here, and a parse past a bound is left by longjmp (gumbo
// is C: no destructor is skipped). Its blocks come from a pool and are
// freed together, without walking the tree (gumbo frees it by recursion,
// which a deep page would take past the stack).
#include "listing/blockpool.h"

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <functional>
#include <string_view>

#include <gumbo.h>

namespace remote {

// A share of MAX_PARSING_BYTES, the parser memory of the whole process:
// the parses of one large page hold no more than MAX_PARSER_BYTES together.
// Waits for a share to be free; raises ListingError when `cancel` is set
// first.
class ParseReservation {
public:
    explicit ParseReservation(const std::atomic<bool> *cancel);
    ~ParseReservation();
    ParseReservation(const ParseReservation &) = delete;
    ParseReservation &operator=(const ParseReservation &) = delete;

private:
    std::function<void()> m_giveBack;
};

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
    // Elements nested in the tree, the document counting none (0: no bound).
    int maxDepth = 0;
};

class BoundedParse {
public:
    // Raises ListingError when a bound is passed or the flag is set.
    BoundedParse(std::string_view html, const ParseLimits &limits);
    ~BoundedParse();
    BoundedParse(const BoundedParse &) = delete;
    BoundedParse &operator=(const BoundedParse &) = delete;

    const GumboNode *document() const { return m_output ? m_output->document : nullptr; }
    // What the tree holds now.
    std::size_t heldBytes() const { return m_held; }

private:
    enum class Stop { None, Memory, Cancelled, Time, Deferred, Depth };

    static void *allocate(void *self, std::size_t size);
    static void deallocate(void *self, void *ptr);
    bool run(std::string_view html);
    void check();
    [[noreturn]] void stop(Stop why);
    void releaseAll();

    ParseLimits m_limits;
    std::chrono::nanoseconds m_cpuStart;
    GumboOptions m_options;
    GumboOutput *m_output = nullptr;
    const GumboOutput *m_building = nullptr;  // gumbo's first block
    BlockPool m_pool;
    std::size_t m_held = 0;
    std::size_t m_granted = 0;  // taken from m_limits.shared
    unsigned m_calls = 0;
    Stop m_stop = Stop::None;
    std::jmp_buf m_escape;
};

} // namespace remote
