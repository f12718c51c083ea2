// The offline check of the JSON writer's quick singles: for every float bit pattern the quick
// class takes, QuickShortestSingle must write what std::to_chars writes. A minute or so on a
// few cores, so it runs by hand (bench/README.md); the suite checks a sample.
//
// usage: json_number_check [THREADS]
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "text/shortest_single.h"

namespace {

constexpr std::uint64_t kValues = std::uint64_t{1} << 32;
constexpr std::uint64_t kSlice = std::uint64_t{1} << 24;
constexpr std::size_t kRoom = 64;

std::atomic<std::uint64_t> next_slice{0};
std::atomic<std::uint64_t> mismatches{0};
std::atomic<std::uint64_t> values_checked{0};
std::mutex report;

void CheckSlices() {
  char quick[kRoom];
  char general[kRoom];
  for (;;) {
    std::uint64_t first = next_slice.fetch_add(kSlice);
    if (first >= kValues) return;
    std::uint64_t checked = 0;
    for (std::uint64_t bits = first; bits < first + kSlice; ++bits) {
      const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      const std::size_t length = terravex::QuickShortestSingle(f, quick);
      if (length == 0) continue;
      ++checked;
      const char* end = std::to_chars(general, general + kRoom, f).ptr;
      if (static_cast<std::size_t>(end - general) != length ||
          std::memcmp(quick, general, length) != 0) {
        if (mismatches.fetch_add(1) < 20) {
          std::lock_guard<std::mutex> lock(report);
          std::printf("mismatch: bits %08llx: \"%.*s\" against \"%.*s\"\n",
                      static_cast<unsigned long long>(bits), static_cast<int>(length), quick,
                      static_cast<int>(end - general), general);
        }
      }
    }
    values_checked += checked;
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 4;
  if (threads == 0) threads = 1;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(CheckSlices);
  for (std::thread& worker : workers) worker.join();
  std::printf("%llu of the %llu floats take the quick path: %llu mismatches\n",
              static_cast<unsigned long long>(values_checked.load()),
              static_cast<unsigned long long>(kValues),
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
