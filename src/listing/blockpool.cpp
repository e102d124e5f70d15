/*
 * Holds the slower paths of the pool: blocks too large for a size class, or refused a new chunk,
 * come from malloc one by one, and small blocks are cut from chunks. Large blocks are doubly
 * linked so that any of them can be freed alone; chunks stay until releaseAll().
 */
#include "listing/blockpool.h"

#include <cstdint>
#include <cstdlib>

namespace remote {

// Before the header of a large block: the list of large blocks, for
// releaseAll().
struct alignas(std::max_align_t) BlockPool::Links {
    Links *prev;
    Links *next;
};

namespace {

constexpr std::size_t CHUNK_BYTES = 64 * 1024;

} // namespace

void BlockPool::giveBackLarge(void *block)
{
    // Steps back over the Header and then the Links, to the address that malloc gave.
    Links *l = reinterpret_cast<Links *>(static_cast<Header *>(block) - 1) - 1;
    if (l->prev)
        l->prev->next = l->next;
    else
        m_large = l->next;
    if (l->next)
        l->next->prev = l->prev;
    std::free(l);
}

void *BlockPool::takeLarge(std::size_t size)
{
    // Without this test the sum below could wrap round and allocate too little.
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
    // The chunk's first bytes link it to the chunk before.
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
    // These lists point into the chunks just freed.
    for (void *&f : m_free)
        f = nullptr;
    m_carve = m_carveEnd = nullptr;
    m_idle = 0;
}

} // namespace remote
