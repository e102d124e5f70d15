#include "listing/boundedparse.h"
#include "listing/listingbounds.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

namespace remote {

namespace {

// What each block counts beyond its size: about what a block taken from
// malloc costs in bookkeeping. Less is used, but the bounds stay where they
// were set.
constexpr std::size_t HEADER =
    (sizeof(void *) * 3 + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
// The clock is looked at once every so many blocks (a tag takes at least
// one), the tree's depth each time the count of blocks doubles from there:
// its walks cost no more than twice the last.
constexpr unsigned CHECK_EVERY = 4096;
// A shared budget is taken in steps this large, so that parses running at
// once seldom meet on it.
constexpr std::size_t SHARE_STEP = 1024 * 1024;

std::chrono::nanoseconds threadCpuTime()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

const GumboVector *childrenOf(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    return nullptr;
}

bool isElement(const GumboNode *node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// The depth of the whole tree, walked with a stack of its own.
int treeDepth(const GumboNode *document)
{
    int deepest = 0;
    std::vector<std::pair<const GumboNode *, int>> stack{{document, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (const GumboVector *children = childrenOf(node))
            for (unsigned i = 0; i < children->length; ++i)
                if (isElement(static_cast<const GumboNode *>(children->data[i])))
                    stack.push_back({static_cast<const GumboNode *>(children->data[i]), depth + 1});
    }
    return deepest;
}

} // namespace

ParseReservation::ParseReservation(const std::atomic<bool> *cancel)
{
    static std::mutex mutex;
    static std::condition_variable returned;
    static std::size_t left = MAX_PARSING_BYTES;
    m_giveBack = [] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            left += MAX_PARSER_BYTES;
        }
        returned.notify_all();
    };
    std::unique_lock<std::mutex> lock(mutex);
    while (left < MAX_PARSER_BYTES) {
        if (cancel && cancel->load()) {
            m_giveBack = nullptr;
            throw ListingError(ListingError::Cancelled, "Listing cancelled");
        }
        returned.wait_for(lock, std::chrono::milliseconds(50));
    }
    left -= MAX_PARSER_BYTES;
}

ParseReservation::~ParseReservation()
{
    if (m_giveBack)
        m_giveBack();
}

bool SharedBudget::take(std::size_t bytes)
{
    std::size_t left = m_left.load();
    do {
        if (bytes > left)
            return false;
    } while (!m_left.compare_exchange_weak(left, left - bytes));
    return true;
}

BoundedParse::BoundedParse(std::string_view html, const ParseLimits &limits)
    : m_limits(limits), m_cpuStart(threadCpuTime())
{
    m_options = kGumboDefaultOptions;
    m_options.allocator = &BoundedParse::allocate;
    m_options.deallocator = &BoundedParse::deallocate;
    m_options.userdata = this;
    m_options.max_errors = 0;  // not needed here, and a broken page makes one per tag
    if (run(html)) {
        if (!(m_limits.maxDepth > 0 && treeDepth(m_output->document) > m_limits.maxDepth))
            return;
        m_stop = Stop::Depth;
    }
    releaseAll();
    switch (m_stop) {
    case Stop::Deferred:
        throw ParseDeferred{};
    case Stop::Cancelled:
        throw ListingError(ListingError::Cancelled, "Listing cancelled");
    case Stop::Time:
        throw ListingError(ListingError::TooLarge, "Listing page takes longer than " + std::to_string(MAX_PARSE_SECONDS)
                                                       + " s of processor time to parse");
    case Stop::Depth:
        throw ListingError(ListingError::TooLarge, "Listing page nested too deeply (more than "
                                                       + std::to_string(m_limits.maxDepth)
                                                       + " elements open at once)");
    default:
        throw ListingError(ListingError::TooLarge, "Listing page needs more than "
                                                       + std::to_string(MAX_PARSER_BYTES / (1024 * 1024))
                                                       + " MiB of memory to parse");
    }
}

BoundedParse::~BoundedParse()
{
    releaseAll();
}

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

// The bounds that cost more than a comparison to check.
void BoundedParse::check()
{
    if (threadCpuTime() - m_cpuStart > m_limits.cpuTime)
        stop(Stop::Time);
    // gumbo takes its output first and fills in the document long before.
    if (m_limits.maxDepth > 0 && m_building && (m_calls & (m_calls - 1)) == 0
        && treeDepth(m_building->document) > m_limits.maxDepth)
        stop(Stop::Depth);
}

void *BoundedParse::allocate(void *self, std::size_t size)
{
    auto *p = static_cast<BoundedParse *>(self);
    if (p->m_limits.cancel && p->m_limits.cancel->load(std::memory_order_relaxed))
        p->stop(Stop::Cancelled);
    if (++p->m_calls % CHECK_EVERY == 0)
        p->check();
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
    if (!p->m_building)
        p->m_building = static_cast<const GumboOutput *>(block);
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
    m_building = nullptr;
    if (m_limits.shared)
        m_limits.shared->giveBack(m_granted);
    m_granted = 0;
}

} // namespace remote
