#include "remote/blockpool.h"

#include <cstdint>
#include <cstdlib>

namespace remote {

struct alignas(std::max_align_t) BlockPool::Header {
    std::size_t size;
    bool large;
};

// Before the header of a large block: the list of large blocks, for
// releaseAll().
struct alignas(std::max_align_t) BlockPool::Links {
    Links *prev;
    Links *next;
};

namespace {

constexpr std::size_t GRAIN = 16;
static_assert(GRAIN % alignof(std::max_align_t) == 0);
constexpr std::size_t CHUNK_BYTES = 64 * 1024;
// Blocks given back wait for one of their size; once this much waits, new
// blocks come from malloc rather than from new chunks, so that a parse that
// frees many blocks of one size and then wants another holds little more
// than its blocks in use.
constexpr std::size_t IDLE_LIMIT = 4 * 1024 * 1024;

int classOf(std::size_t size)
{
    return size == 0 ? 0 : int((size - 1) / GRAIN);
}

void *&linkOf(void *block)
{
    return *static_cast<void **>(block);
}

} // namespace

void *BlockPool::take(std::size_t size)
{
    const int c = classOf(size);
    if (c >= CLASSES)
        return takeLarge(size);
    const std::size_t unit = sizeof(Header) + (std::size_t(c) + 1) * GRAIN;
    void *block = m_free[c];
    if (block) {
        m_free[c] = linkOf(block);
        m_idle -= unit;
    } else {
        if (std::size_t(m_carveEnd - m_carve) < unit && (m_idle > IDLE_LIMIT || !newChunk()))
            return takeLarge(size);
        block = m_carve + sizeof(Header);
        m_carve += unit;
    }
    Header *h = static_cast<Header *>(block) - 1;
    h->size = size;
    h->large = false;
    return block;
}

std::size_t BlockPool::sizeOf(const void *block)
{
    return (static_cast<const Header *>(block) - 1)->size;
}

void BlockPool::giveBack(void *block)
{
    Header *h = static_cast<Header *>(block) - 1;
    if (h->large) {
        Links *l = reinterpret_cast<Links *>(h) - 1;
        if (l->prev)
            l->prev->next = l->next;
        else
            m_large = l->next;
        if (l->next)
            l->next->prev = l->prev;
        std::free(l);
        return;
    }
    const int c = classOf(h->size);
    linkOf(block) = m_free[c];
    m_free[c] = block;
    m_idle += sizeof(Header) + (std::size_t(c) + 1) * GRAIN;
}

void *BlockPool::takeLarge(std::size_t size)
{
    if (size > SIZE_MAX - sizeof(Links) - sizeof(Header))
        return nullptr;
    auto *l = static_cast<Links *>(std::malloc(sizeof(Links) + sizeof(Header) + size));
    if (!l)
        return nullptr;
    l->prev = nullptr;
    l->next = m_large;
    if (m_large)
        m_large->prev = l;
    m_large = l;
    Header *h = reinterpret_cast<Header *>(l + 1);
    h->size = size;
    h->large = true;
    return h + 1;
}

bool BlockPool::newChunk()
{
    char *chunk = static_cast<char *>(std::malloc(CHUNK_BYTES));
    if (!chunk)
        return false;
    linkOf(chunk) = m_chunks;
    m_chunks = chunk;
    m_carve = chunk + sizeof(Header);  // past the link, keeping the alignment
    m_carveEnd = chunk + CHUNK_BYTES;
    return true;
}

void BlockPool::releaseAll()
{
    while (m_large) {
        Links *next = m_large->next;
        std::free(m_large);
        m_large = next;
    }
    while (m_chunks) {
        void *next = linkOf(m_chunks);
        std::free(m_chunks);
        m_chunks = next;
    }
    for (void *&f : m_free)
        f = nullptr;
    m_carve = m_carveEnd = nullptr;
    m_idle = 0;
}

} // namespace remote
