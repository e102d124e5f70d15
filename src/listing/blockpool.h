#pragma once
// The memory of one parse. gumbo takes a block for nearly every tag, name
// and text (some 80 a listing row) and gives most of them back before the
// parse ends: small blocks are cut from large chunks and kept, once given
// back, for the next block of their size; larger ones come from malloc.
// Everything goes at once when the pool is released.
#include <cstddef>

namespace remote {

class BlockPool {
public:
    BlockPool() = default;
    ~BlockPool() { releaseAll(); }
    BlockPool(const BlockPool &) = delete;
    BlockPool &operator=(const BlockPool &) = delete;

    // A block of at least `size` bytes, aligned for any type; nullptr when
    // the system has no memory left.
    void *take(std::size_t size)
    {
        const std::size_t c = classOf(size);
        if (c >= CLASSES)
            return takeLarge(size);
        void *block = m_free[c];
        if (block) {
            m_free[c] = linkOf(block);
            m_idle -= unitOf(c);
        } else {
            if (std::size_t(m_carveEnd - m_carve) < unitOf(c) && (m_idle > IDLE_LIMIT || !newChunk()))
                return takeLarge(size);
            block = m_carve + sizeof(Header);
            m_carve += unitOf(c);
        }
        Header *h = static_cast<Header *>(block) - 1;
        h->size = size;
        h->large = false;
        return block;
    }
    // The size asked for when `block` was taken.
    static std::size_t sizeOf(const void *block) { return (static_cast<const Header *>(block) - 1)->size; }
    void giveBack(void *block)
    {
        const Header *h = static_cast<Header *>(block) - 1;
        if (h->large) {
            giveBackLarge(block);
            return;
        }
        const std::size_t c = classOf(h->size);
        linkOf(block) = m_free[c];
        m_free[c] = block;
        m_idle += unitOf(c);
    }
    // Frees every block, given back or not.
    void releaseAll();

private:
    struct alignas(std::max_align_t) Header {
        std::size_t size;
        bool large;
    };
    struct Links;
    static constexpr std::size_t GRAIN = 16;
    static_assert(GRAIN % alignof(std::max_align_t) == 0);
    static constexpr std::size_t CLASSES = 16;  // small blocks: up to 16 times GRAIN bytes
    // Blocks given back wait for one of their size; once this much waits,
    // new blocks come from malloc rather than from new chunks, so that a
    // parse that frees many blocks of one size and then wants another holds
    // little more than its blocks in use.
    static constexpr std::size_t IDLE_LIMIT = 4 * 1024 * 1024;

    static std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / GRAIN; }
    static std::size_t unitOf(std::size_t c) { return sizeof(Header) + (c + 1) * GRAIN; }
    static void *&linkOf(void *block) { return *static_cast<void **>(block); }

    void *takeLarge(std::size_t size);
    void giveBackLarge(void *block);
    bool newChunk();

    void *m_free[CLASSES] = {};  // given-back blocks of each class
    char *m_carve = nullptr;     // the unused rest of the newest chunk
    char *m_carveEnd = nullptr;
    void *m_chunks = nullptr;
    Links *m_large = nullptr;
    std::size_t m_idle = 0;  // bytes of the blocks given back and not yet taken again
};

} // namespace remote
