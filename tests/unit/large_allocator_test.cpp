#include "memory/large_allocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "memory/address_sanitizer.h"
#include "platform/platform.h"

using namespace relalg;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Block {
  char* data;
  std::size_t bytes;
  char fill;
};

Block filled(std::size_t bytes, char fill) {
  auto* data = static_cast<char*>(allocateLarge(bytes));
  std::memset(data, fill, bytes);
  return {data, bytes, fill};
}

bool holds(const Block& block, char fill) {
  for (std::size_t i = 0; i < block.bytes; ++i)
    if (block.data[i] != fill) return false;
  return true;
}

// Blocks cut from freed memory never share a byte with a block still in use, whatever the mix
// of sizes and of frees in between.
TEST(LargeAllocatorTest, LiveBlocksNeverOverlap) {
  std::vector<Block> live;
  std::size_t sizes[] = {3 * kMiB, 1 * kMiB, 8 * kMiB, 2 * kMiB + 5, 5 * kMiB, 1 * kMiB + 1};
  char fill = 'a';
  for (int round = 0; round < 6; ++round) {
    for (std::size_t bytes : sizes) live.push_back(filled(bytes, fill++));
    // Free every other block, oldest first, and check that the rest kept their bytes.
    std::vector<Block> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (i % 2 == static_cast<std::size_t>(round % 2)) {
        freeLarge(live[i].data);
      } else {
        kept.push_back(live[i]);
      }
    }
    live = kept;
    for (const Block& block : live) ASSERT_TRUE(holds(block, block.fill)) << "round " << round;
  }
  for (const Block& block : live) ASSERT_TRUE(holds(block, block.fill));
  for (const Block& block : live) freeLarge(block.data);
}

// Freed large blocks are kept for later ones, which then find memory already written (fresh
// memory from the system reads as zeros): smaller blocks are cut from a freed one, front first,
// and freed neighbours join again into room for a block as large as both.
TEST(LargeAllocatorTest, FreedBlocksAreReusedAndJoined) {
  if (kAddressSanitizer || !platform::kMapsMemory)
    GTEST_SKIP() << "this build frees every block at once";
  // More kept memory than stays beside fresh memory, then a block larger than anything freed
  // before: all kept memory is given back and this block is fresh, so that it is the only kept
  // memory once freed.
  freeLarge(filled(48 * kMiB, 'w').data);
  Block whole = filled(96 * kMiB, 'x');
  freeLarge(whole.data);

  auto* first = static_cast<char*>(allocateLarge(4 * kMiB));
  auto* second = static_cast<char*>(allocateLarge(4 * kMiB));
  EXPECT_EQ(first, whole.data);
  EXPECT_EQ(second, whole.data + 4 * kMiB);
  EXPECT_EQ(first[0], 'x');
  EXPECT_EQ(second[4 * kMiB - 1], 'x');
  freeLarge(second);
  freeLarge(first);

  auto* again = static_cast<char*>(allocateLarge(8 * kMiB));
  EXPECT_EQ(again, whole.data);
  EXPECT_EQ(again[8 * kMiB - 1], 'x');
  freeLarge(again);
}

// A little kept memory, such as one large sort's scratch, stays kept when a larger block needs
// fresh memory: the next small block is cut from it and finds what was written there.
TEST(LargeAllocatorTest, ALittleKeptMemoryStaysBesideAFreshBlock) {
  if (kAddressSanitizer || !platform::kMapsMemory)
    GTEST_SKIP() << "this build frees every block at once";
  freeLarge(filled(48 * kMiB, 'a').data);
  auto* large = static_cast<char*>(allocateLarge(160 * kMiB));  // all kept memory given back
  Block scratch = filled(4 * kMiB, 's');
  freeLarge(scratch.data);
  auto* larger = static_cast<char*>(allocateLarge(200 * kMiB));
  auto* again = static_cast<char*>(allocateLarge(4 * kMiB));
  EXPECT_EQ(again, scratch.data);
  EXPECT_EQ(again[0], 's');
  EXPECT_EQ(again[4 * kMiB - 1], 's');
  freeLarge(again);
  freeLarge(larger);
  freeLarge(large);
}

// Reused memory holds what an earlier block wrote: a vector made with a value must still hold
// that value everywhere. Small blocks come from the ordinary heap and go back to it.
TEST(LargeAllocatorTest, VectorsMadeWithAValueHoldItInReusedMemory) {
  freeLarge(filled(24 * kMiB, 'z').data);
  LargeVector<std::uint32_t> zeros(6 * kMiB, 0);
  for (std::size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(zeros[i], 0u) << i;

  auto* small = static_cast<char*>(allocateLarge(100));
  std::memset(small, 'y', 100);
  freeLarge(small);
  freeLarge(nullptr);
}

}  // namespace

// Discarded bytes are lost (zeros, the file's bytes, or unchanged): a read of them after
// discardPages is a fault, which the sanitizer build reports however small the range.
TEST(LargeAllocatorDeathTest, ReadingDiscardedBytesIsReported) {
  if (!kAddressSanitizer) GTEST_SKIP() << "only the AddressSanitizer build sees such a read";
  LargeBuffer block(static_cast<char*>(allocateLarge(256)));
  std::memset(block.get(), 'x', 256);
  discardPages(block.get() + 64, block.get() + 128);
  volatile const char* kept = block.get() + 63;
  EXPECT_EQ(*kept, 'x');
  EXPECT_DEATH(
      {
        volatile const char* discarded = block.get() + 100;
        static_cast<void>(*discarded);
      },
      "use-after-poison");
  unpoisonBytes(block.get() + 64, 64);
}
