// The offline check of the JSON writer's quick singles: for every float bit pattern the quick
// class takes, QuickShortestSingle must write what std::to_chars writes. A minute or so on a
// few cores, so it runs by hand (bench/README.md); the suite checks a sample.
//
// usage: json_number_check [THREADS]
#include <charconv>
#include <cstdint>
#include <cstring>

#include "every_single.h"
#include "text/shortest_single.h"

namespace {

constexpr std::size_t kRoom = 64;

bool CheckValue(float f, terravex::bench::Mismatches& mismatches) {
  char quick[kRoom];
  char general[kRoom];
  const std::size_t length = terravex::QuickShortestSingle(f, quick);
  if (length == 0) return false;
  const char* end = std::to_chars(general, general + kRoom, f).ptr;
  if (static_cast<std::size_t>(end - general) != length ||
      std::memcmp(quick, general, length) != 0) {
    mismatches.Add("mismatch: bits %08llx: \"%.*s\" against \"%.*s\"\n",
                   static_cast<unsigned long long>(std::bit_cast<std::uint32_t>(f)),
                   static_cast<int>(length), quick, static_cast<int>(end - general), general);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return terravex::bench::CheckEverySingle(argc, argv, "take the quick path",
                                           [](float f, auto& m) { return CheckValue(f, m); });
}
