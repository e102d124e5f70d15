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
    void *take(std::size_t size);
    // The size asked for when `block` was taken.
    static std::size_t sizeOf(const void *block);
    void giveBack(void *block);
    // Frees every block, given back or not.
    void releaseAll();

private:
    struct Header;
    struct Links;
    static constexpr int CLASSES = 16;  // small blocks: up to 16 times 16 bytes

    void *takeLarge(std::size_t size);
    bool newChunk();

    void *m_free[CLASSES] = {};  // given-back blocks of each class
    char *m_carve = nullptr;     // the unused rest of the newest chunk
    char *m_carveEnd = nullptr;
    void *m_chunks = nullptr;
    Links *m_large = nullptr;
    std::size_t m_idle = 0;  // bytes of the blocks given back and not yet taken again
};

} // namespace remote
