#include "remote/boundedparse.h"
#include "remote/listingbounds.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <new>

namespace remote {

namespace {

// What each block counts beyond its size: about what a block taken from
// malloc costs in bookkeeping. Less is used, but the bounds stay where they
// were set.
constexpr std::size_t HEADER =
    (sizeof(void *) * 3 + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
// The clock is read once every so many blocks: a tag takes at least one.
constexpr unsigned CLOCK_EVERY = 4096;
// A shared budget is taken in steps this large, so that parses running at
// once seldom meet on it.
constexpr std::size_t SHARE_STEP = 1024 * 1024;

} // namespace

bool SharedBudget::take(std::size_t bytes)
{
    std::size_t left = m_left.load();
    do {
        if (bytes > left)
            return false;
    } while (!m_left.compare_exchange_weak(left, left - bytes));
    return true;
}

std::chrono::nanoseconds BoundedParse::threadCpuTime()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

BoundedParse::BoundedParse(std::string_view html, const ParseLimits &limits)
    : m_limits(limits), m_cpuStart(threadCpuTime())
{
    m_options = kGumboDefaultOptions;
    m_options.allocator = &BoundedParse::allocate;
    m_options.deallocator = &BoundedParse::deallocate;
    m_options.userdata = this;
    m_options.max_errors = 0;  // not needed here, and a broken page makes one per tag
    if (run(html))
        return;
    releaseAll();
    switch (m_stop) {
    case Stop::Deferred:
        throw ParseDeferred{};
    case Stop::Cancelled:
        throw ListingError(ListingError::Cancelled, "Listing cancelled");
    case Stop::Time:
        throw ListingError(ListingError::TooLarge, "Listing page takes longer than " + std::to_string(MAX_PARSE_SECONDS)
                                                       + " s of processor time to parse");
    default:
        throw ListingError(ListingError::TooLarge, "Listing page needs more than "
                                                       + std::to_string(m_limits.maxBytes / (1024 * 1024))
                                                       + " MiB of memory to parse");
    }
}

BoundedParse::~BoundedParse()
{
    releaseAll();
}

// gumbo is C: leaving it by longjmp passes no destructor, and every block it
// took is on the list.
bool BoundedParse::run(std::string_view html)
{
    if (setjmp(m_escape) != 0)
        return false;
    m_output = gumbo_parse_with_options(&m_options, html.data(), html.size());
    return true;
}

void BoundedParse::stop(Stop why)
{
    m_stop = why;
    std::longjmp(m_escape, 1);
}

void *BoundedParse::allocate(void *self, std::size_t size)
{
    auto *p = static_cast<BoundedParse *>(self);
    if (p->m_limits.cancel && p->m_limits.cancel->load(std::memory_order_relaxed))
        p->stop(Stop::Cancelled);
    if (++p->m_calls % CLOCK_EVERY == 0 && threadCpuTime() - p->m_cpuStart > p->m_limits.cpuTime)
        p->stop(Stop::Time);
    if (size > p->m_limits.maxBytes || p->m_held + HEADER + size > p->m_limits.maxBytes)
        p->stop(Stop::Memory);
    if (p->m_limits.shared && p->m_held + HEADER + size > p->m_granted) {
        const std::size_t step = std::max(SHARE_STEP, p->m_held + HEADER + size - p->m_granted);
        if (!p->m_limits.shared->take(step))
            p->stop(Stop::Deferred);
        p->m_granted += step;
    }
    void *block = p->m_pool.take(size);
    if (!block)
        p->stop(Stop::Memory);
    p->m_held += HEADER + size;
    if (p->m_held > p->m_peak)
        p->m_peak = p->m_held;
    return block;
}

void BoundedParse::deallocate(void *self, void *ptr)
{
    if (!ptr)
        return;
    auto *p = static_cast<BoundedParse *>(self);
    p->m_held -= HEADER + BlockPool::sizeOf(ptr);
    p->m_pool.giveBack(ptr);
}

void BoundedParse::releaseAll()
{
    m_pool.releaseAll();
    m_held = 0;
    m_output = nullptr;
    if (m_limits.shared)
        m_limits.shared->giveBack(m_granted);
    m_granted = 0;
}

} // namespace remote
