// Synthetic scenery files for the benchmarks, the samples and the tests: a stream of valid
// records of every known type with plausible values, a file of random bytes, or an SC1 file with
// its 73-byte header in front of a valid stream. The same options always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace terravex::testkit {

enum class SceneryFileKind : std::uint8_t { Valid, Random, Sc1 };

// Bytes of the SC1 header in front of the records: the file-size word, twelve index entries, two
// unread bytes, a block of 14 bytes and a description of 31 characters.
constexpr std::size_t kSc1HeaderBytes = 73;
constexpr std::size_t kSc1DescriptionBytes = 31;

struct SceneryOptions {
  SceneryFileKind kind = SceneryFileKind::Valid;
  std::size_t size = 0;  // bytes of the whole file, header included
  std::uint64_t seed = 1;
  // About one byte of a type no decoder knows is planted per this many records; 0 plants none.
  int records_per_unknown_byte = 400;
};

// Where a record of the generated stream starts and how long it is, for tests that walk it.
struct PlannedRecord {
  std::uint64_t offset;  // of the type byte, 0-based in the file
  std::uint16_t length;
  bool unknown;  // a planted byte of a type no decoder knows
};

// The file the options describe (for SC1 a size of at least kSc1HeaderBytes); `plan`, when given,
// gets every record of the stream in file order (not the SC1 header; a random file has none).
std::string GenerateScenery(const SceneryOptions& options,
                            std::vector<PlannedRecord>* plan = nullptr);
// The same for a kind, a size and a seed, the other options as they default.
std::string GenerateScenery(SceneryFileKind kind, std::size_t size, std::uint64_t seed,
                            std::vector<PlannedRecord>* plan = nullptr);

// A small generator of 64-bit values with a fixed sequence for a seed (splitmix64), so the
// files are the same on every platform and library.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A value from 0 to bound - 1 (bound of 1 or more).
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
  // A value from low to high, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1)));
  }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() >> 56); }

 private:
  std::uint64_t state_;
};

}  // namespace terravex::testkit
