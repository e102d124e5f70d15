#include "listing/blockpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Taken {
    unsigned char *at;
    std::size_t size;
    unsigned char mark;
};

bool aligned(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

// Whether every block still holds its own mark: no two overlap.
bool intact(const std::vector<Taken> &blocks)
{
    for (const Taken &b : blocks)
        for (std::size_t i = 0; i < b.size; ++i)
            if (b.at[i] != b.mark)
                return false;
    return true;
}

} // namespace

TEST(BlockPool, BlocksAreApartAlignedAndKnowTheirSize)
{
    remote::BlockPool pool;
    std::vector<Taken> blocks;
    const auto take = [&](std::size_t size) {
        auto *at = static_cast<unsigned char *>(pool.take(size));
        ASSERT_NE(at, nullptr);
        EXPECT_TRUE(aligned(at)) << size;
        EXPECT_EQ(remote::BlockPool::sizeOf(at), size);
        const auto mark = static_cast<unsigned char>(blocks.size() * 7 + 1);
        std::memset(at, mark, size);
        blocks.push_back({at, size, mark});
    };
    // Every small size, the sizes around the largest small one, large ones,
    // and enough blocks to fill several chunks.
    for (std::size_t size = 0; size <= 300; ++size)
        take(size);
    for (const std::size_t size : {255, 256, 257, 4096, 1 << 20})
        take(size);
    for (int i = 0; i < 20000; ++i)
        take(std::size_t(i % 40));
    ASSERT_TRUE(intact(blocks));

    // Every other block given back, and as many taken again: the new ones
    // take the room of the old and touch no block still in use.
    std::vector<Taken> kept;
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i % 2) {
            pool.giveBack(blocks[i].at);
            sizes.push_back(blocks[i].size);
        } else {
            kept.push_back(blocks[i]);
        }
    }
    blocks = kept;
    for (const std::size_t size : sizes)
        take(size);
    EXPECT_TRUE(intact(blocks));

    // Released all at once, the pool serves again.
    pool.releaseAll();
    blocks.clear();
    take(100);
    take(1 << 16);
    EXPECT_TRUE(intact(blocks));
}

TEST(BlockPool, AGivenBackBlockServesTheNextOfItsSize)
{
    remote::BlockPool pool;
    void *first = pool.take(100);
    pool.giveBack(first);
    // A size of the same class takes the same room again.
    EXPECT_EQ(pool.take(97), first);
}
