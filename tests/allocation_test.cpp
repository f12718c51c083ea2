// A decode allocates no memory per record: every text of a record line is composed in the
// channel's buffer or taken from the program's own constants. This test program counts every
// allocation, and a decode of eight times the records may allocate only a few more times, for
// the growth of the in-memory listing and transcript.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "testkit/memory_run.h"
#include "testkit/scenery_generator.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Not inlined, so that the compiler does not take the free() in them for a mismatch with new.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace terravex {
namespace {

long AllocationsOfDecode(std::size_t size) {
  testkit::SceneryOptions options;
  options.kind = testkit::SceneryFileKind::Valid;
  options.size = size;
  options.seed = 5;
  testkit::MemoryRun run({"SCN", "BASE", "1", std::to_string(size)});
  run.fs.AddFile("BASE.SCN", testkit::GenerateScenery(options));
  long before = g_allocations;
  EXPECT_EQ(run.Go(), 0);
  return g_allocations - before;
}

TEST(AllocationTest, DecodeAllocatesNothingPerRecord) {
  // Every one of the 81 record types stands in both streams; the larger one has about 210,000
  // records more. The in-memory listing and transcript each double a few times more.
  long small = AllocationsOfDecode(256 * 1024);
  long large = AllocationsOfDecode(2 * 1024 * 1024);
  EXPECT_GT(small, 0);  // the counting works
  EXPECT_LE(large - small, 20) << small << " allocations for 256 KiB, " << large << " for 2 MiB";
}

}  // namespace
}  // namespace terravex
