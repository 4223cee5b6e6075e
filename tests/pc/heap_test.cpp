// The bounded heap: first fit, 8-byte granules, merging of free blocks, exact figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/runtime.h"
#include "support/scripted_host.h"

namespace {

// Checks the heap by exact figures: a test sets the size with ResetHeap, allocates and frees, then
// compares MemAvail, the total free, and MaxAvail, the largest free block. There is one heap for
// the whole program, so each test resets it before its first allocation. HeapFree takes the size
// again along with the pointer, and the two have to match the allocation. Some tests also compare
// addresses, which shows which free block was chosen.
class HeapTest : public stikrtest::PcTest {};

// Keeps the requested size beside the pointer, because HeapFree needs both.
struct Block {
  void* p;
  std::size_t size;
};

TEST_F(HeapTest, AnEmptyHeapIsOneFreeBlock) {
  pc::ResetHeap(4096);
  EXPECT_EQ(pc::MaxAvail(), 4096u);
  EXPECT_EQ(pc::MemAvail(), 4096u);
  pc::ResetHeap();
  EXPECT_EQ(pc::MaxAvail(), 256u * 1024u);
}

TEST_F(HeapTest, BlocksAreRoundedToEightBytesAndAligned) {
  pc::ResetHeap(1024);
  const std::size_t sizes[] = {1, 7, 8, 9, 14, 100};
  std::size_t used = 0;
  for (std::size_t size : sizes) {
    void* p = pc::HeapAllocate(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
    // The sizes take 8, 8, 8, 16, 16 and 104 bytes, 160 in all. The free total falls by just that,
    // so a block costs no extra header.
    used += (size + 7) / 8 * 8;
    EXPECT_EQ(pc::MemAvail(), 1024u - used) << size;
  }
}

TEST_F(HeapTest, ExhaustionReturnsNullAndChangesNothing) {
  pc::ResetHeap(1000);  // 1000 is a multiple of 8
  void* a = pc::HeapAllocate(600);
  ASSERT_NE(a, nullptr);
  // 401 is rounded up to 408, more than the 400 left.
  EXPECT_EQ(pc::HeapAllocate(401), nullptr);
  EXPECT_EQ(pc::MemAvail(), 400u);
  void* b = pc::HeapAllocate(400);  // exactly the rest
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pc::MaxAvail(), 0u);
  EXPECT_EQ(pc::HeapAllocate(1), nullptr);
}

TEST_F(HeapTest, FragmentationLimitsTheLargestBlockNotTheTotal) {
  pc::ResetHeap(800);
  std::vector<void*> blocks;
  // Ten blocks of 80 fill the 800 bytes, so no free rest at the end distorts the figures.
  for (int i = 0; i < 10; ++i) blocks.push_back(pc::HeapAllocate(80));
  for (int i = 0; i < 10; i += 2) pc::HeapFree(blocks[i], 80);  // every other block
  EXPECT_EQ(pc::MemAvail(), 400u);
  EXPECT_EQ(pc::MaxAvail(), 80u);
  EXPECT_EQ(pc::HeapAllocate(81), nullptr);
  pc::HeapFree(blocks[1], 80);  // joins blocks 0, 1 and 2
  EXPECT_EQ(pc::MaxAvail(), 240u);
  void* big = pc::HeapAllocate(240);
  EXPECT_EQ(big, blocks[0]);  // first fit: the lowest block that is large enough
}

TEST_F(HeapTest, FirstFitTakesTheLowestLargeEnoughBlock) {
  pc::ResetHeap(1024);
  void* a = pc::HeapAllocate(64);
  void* b = pc::HeapAllocate(256);
  void* c = pc::HeapAllocate(64);
  // Keeps c from merging with the free rest of the heap when it is freed; b separates a and c.
  pc::HeapAllocate(64);
  pc::HeapFree(a, 64);
  pc::HeapFree(c, 64);
  EXPECT_EQ(pc::HeapAllocate(32), a);
  EXPECT_EQ(pc::HeapAllocate(64), c);  // the 32 bytes left of a are too small
  (void)b;
}

TEST_F(HeapTest, FreeingInAnyOrderRestoresTheHeapExactly) {
  const std::size_t sizes[] = {13, 4000, 1, 250, 64, 7, 999, 8};
  // Forward, backward and mixed order make a freed block join a free neighbour below it, above it,
  // or on both sides.
  const int orders[][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {3, 0, 6, 1, 7, 2, 5, 4}};
  for (const auto& order : orders) {
    pc::ResetHeap(16 * 1024);
    void* keep = pc::HeapAllocate(100);  // something allocated before, kept after
    std::size_t maxBefore = pc::MaxAvail(), memBefore = pc::MemAvail();
    std::vector<Block> blocks;
    for (std::size_t size : sizes) blocks.push_back({pc::HeapAllocate(size), size});
    for (int i : order) pc::HeapFree(blocks[static_cast<std::size_t>(i)].p, blocks[static_cast<std::size_t>(i)].size);
    // This holds only if all the pieces have merged again with the free rest; a missed merge would
    // leave a smaller largest block.
    EXPECT_EQ(pc::MaxAvail(), maxBefore);
    EXPECT_EQ(pc::MemAvail(), memBefore);
    // The same requests get the same addresses again.
    for (const Block& b : blocks) EXPECT_EQ(pc::HeapAllocate(b.size), b.p);
    (void)keep;
  }
}

TEST_F(HeapTest, AFailedBuildThatGivesBackWhatItGotLeavesTheHeapAsItWas) {
  pc::ResetHeap(2048);
  void* before = pc::HeapAllocate(512);
  std::size_t maxBefore = pc::MaxAvail(), memBefore = pc::MemAvail();
  // A build of three parts of which the last does not fit.
  void* record = pc::HeapAllocate(100);
  void* buffer = pc::HeapAllocate(1200);
  void* title = pc::HeapAllocate(500);
  // After 512, 104 and 1200 bytes only 232 of the 2048 are left, too few for 500.
  ASSERT_EQ(title, nullptr);
  pc::HeapFree(buffer, 1200);
  pc::HeapFree(record, 100);
  EXPECT_EQ(pc::MaxAvail(), maxBefore);
  EXPECT_EQ(pc::MemAvail(), memBefore);
  (void)before;
}

TEST_F(HeapTest, BlocksCanBeUsedWholly) {
  pc::ResetHeap(256);
  auto* p = static_cast<std::uint8_t*>(pc::HeapAllocate(100));
  std::memset(p, 0xAB, 100);
  auto* q = static_cast<std::uint8_t*>(pc::HeapAllocate(100));
  std::memset(q, 0xCD, 100);
  // Read after q was filled, so an overlap of the two blocks would show.
  EXPECT_EQ(p[99], 0xAB);
  EXPECT_GE(q, p + 100);
  pc::HeapFree(p, 100);
  pc::HeapFree(q, 100);
  EXPECT_EQ(pc::MaxAvail(), 256u);
}

TEST_F(HeapTest, FreeingNullOrNothingChangesNothing) {
  pc::ResetHeap(512);
  pc::HeapFree(nullptr, 64);
  // A request for nothing gives a pointer that is not null but takes no space.
  void* none = pc::HeapAllocate(0);
  EXPECT_NE(none, nullptr);
  pc::HeapFree(none, 0);
  EXPECT_EQ(pc::MemAvail(), 512u);
  EXPECT_EQ(pc::MaxAvail(), 512u);
}

TEST(HeapDeathTest, AWrongFreeStopsAtOnceInsteadOfCorruptingTheHeap) {
  pc::ResetHeap(512);
  void* a = pc::HeapAllocate(64);
  void* b = pc::HeapAllocate(64);
  // EXPECT_DEATH runs its statement in a child process, so the heap here is unchanged and a stays
  // allocated for the next check.
  EXPECT_DEATH(pc::HeapFree(a, 128), "another size");
  // Eight bytes into a is aligned and inside the heap, but no block starts there.
  EXPECT_DEATH(pc::HeapFree(static_cast<char*>(a) + 8, 8), "not allocated");
  pc::HeapFree(b, 64);
  EXPECT_DEATH(pc::HeapFree(b, 64), "not allocated");
  int outside = 0;
  EXPECT_DEATH(pc::HeapFree(&outside, 8), "outside the heap");
}

}  // namespace
