// The run-time's heap: one bounded arena, first fit, 8-byte granules, free blocks kept by
// address and merged with their neighbours, so the largest free block and the free total
// are exact and a sequence of allocations freed again restores the heap exactly.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

#include "pc/runtime.h"
#include "pc/state.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STIKR_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define STIKR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define STIKR_POISON(p, n) ((void)(p), (void)(n))
#define STIKR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace pc {

namespace {

// Block offsets and sizes are all multiples of this, so a split never leaves a piece smaller than
// 8 bytes.
constexpr std::size_t kGranule = 8;

// Free and used blocks together cover the arena from 0 to size without overlap. Both maps are
// keyed by offset, so neighbours in the free map are neighbours in address order, which the
// merging relies on.
struct Heap {
  std::unique_ptr<std::uint8_t[]> arena;
  std::size_t size = 0;
  std::map<std::size_t, std::size_t> freeBlocks;  // offset -> bytes
  std::map<std::size_t, std::size_t> usedBlocks;  // offset -> bytes, to catch a wrong free
};

Heap& TheHeap() {
  static Heap heap;
  static bool made = false;
  if (!made) {
    // Set before the call because ResetHeap comes back through TheHeap; otherwise the two would
    // call each other without end.
    made = true;
    ResetHeap();
  }
  return heap;
}

// Rounds up to whole granules: 1 gives 8, 8 stays 8, 9 gives 16, and 0 stays 0.
std::size_t Rounded(std::size_t size) { return (size + kGranule - 1) / kGranule * kGranule; }

[[noreturn]] void HeapFault(const char* what) {
  std::fprintf(stderr, "pc: heap fault: %s\n", what);
  std::abort();
}

// Inserts a free block, merging it with the blocks right before and after it.
void InsertFree(Heap& heap, std::size_t offset, std::size_t bytes) {
  // With free blocks 0 (16 bytes) and 32 (8 bytes), inserting 16 bytes at 16 first joins the left
  // one, giving 0 with 32 bytes, then the right one, giving a single block 0 with 40 bytes.
  // Erasing the left block leaves the iterator to the right one valid.
  auto next = heap.freeBlocks.lower_bound(offset);
  if (next != heap.freeBlocks.end() && next->first < offset + bytes) HeapFault("freeing a free block");
  if (next != heap.freeBlocks.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second > offset) HeapFault("freeing a free block");
    if (prev->first + prev->second == offset) {
      offset = prev->first;
      bytes += prev->second;
      heap.freeBlocks.erase(prev);
    }
  }
  if (next != heap.freeBlocks.end() && next->first == offset + bytes) {
    bytes += next->second;
    heap.freeBlocks.erase(next);
  }
  heap.freeBlocks[offset] = bytes;
}

}  // namespace

// Takes size bytes from the first free block large enough, as the run-time's heap does.
void* HeapAllocate(std::size_t size) {
  Heap& heap = TheHeap();
  std::size_t bytes = Rounded(size);
  if (bytes == 0) return heap.arena.get() + heap.size;  // as the run-time does: nothing taken
  for (auto it = heap.freeBlocks.begin(); it != heap.freeBlocks.end(); ++it) {
    if (it->second < bytes) continue;
    std::size_t offset = it->first, left = it->second - bytes;
    heap.freeBlocks.erase(it);
    if (left > 0) heap.freeBlocks[offset + bytes] = left;
    heap.usedBlocks[offset] = bytes;
    std::uint8_t* block = heap.arena.get() + offset;
    STIKR_UNPOISON(block, bytes);
    return block;
  }
  return nullptr;
}

// Gives a block back to the free list, joined with its free neighbours; a bad block halts.
void HeapFree(void* block, std::size_t size) {
  Heap& heap = TheHeap();
  std::size_t bytes = Rounded(size);
  if (block == nullptr || bytes == 0) return;
  auto* p = static_cast<std::uint8_t*>(block);
  if (p < heap.arena.get() || p >= heap.arena.get() + heap.size) HeapFault("block outside the heap");
  std::size_t offset = static_cast<std::size_t>(p - heap.arena.get());
  auto used = heap.usedBlocks.find(offset);
  if (used == heap.usedBlocks.end()) HeapFault("freeing a block that is not allocated");
  if (used->second != bytes) HeapFault("freeing a block with another size than it was allocated with");
  heap.usedBlocks.erase(used);
  InsertFree(heap, offset, bytes);
  STIKR_POISON(p, bytes);
}

// With free blocks of 16 and 24 bytes this gives 24, while MemAvail gives 40.
std::size_t MaxAvail() {
  std::size_t largest = 0;
  for (const auto& [offset, bytes] : TheHeap().freeBlocks) largest = std::max(largest, bytes);
  return largest;
}

std::size_t MemAvail() {
  std::size_t total = 0;
  for (const auto& [offset, bytes] : TheHeap().freeBlocks) total += bytes;
  return total;
}

// Empties the heap and makes it bytes long, rounded down to whole granules.
void ResetHeap(std::size_t bytes) {
  Heap& heap = TheHeap();
  // Lifts the marks from the old arena before its memory goes back to the C++ allocator, which may
  // use it again.
  if (heap.arena) STIKR_UNPOISON(heap.arena.get(), heap.size);
  // Rounds down, unlike Rounded, so the heap never exceeds the requested size: 100 bytes give 96.
  heap.size = bytes / kGranule * kGranule;
  // The extra granule lies outside the free list. It keeps the end address used for empty
  // allocations inside the array, even for a heap of size 0.
  heap.arena = std::make_unique<std::uint8_t[]>(heap.size + kGranule);
  heap.freeBlocks.clear();
  heap.usedBlocks.clear();
  if (heap.size > 0) heap.freeBlocks[0] = heap.size;
  STIKR_POISON(heap.arena.get(), heap.size);
}

namespace {

const StateReset heapReset([] { ResetHeap(); });

}  // namespace

}  // namespace pc
