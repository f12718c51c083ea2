// Replays the kept cases of the fuzzers of the readers that go back to the bytes
// (fuzz/regressions-patch/, fuzz/regressions-rebuild/) through their own harness, and the
// line edits of the fuzzers' mutator over the samples' listings and JSON Lines, so that every
// rule of doc/fuzzing.md holds for them in the suite as it does while fuzzing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/back_to_bytes_harness.h"

namespace {

namespace fs = std::filesystem;
using terravex::fuzz::BackCase;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}

std::vector<std::string> Faults(const BackCase& back_case, bool patch) {
  return patch ? terravex::fuzz::PatchFaults(back_case) : terravex::fuzz::RebuildFaults(back_case);
}

TEST(BackToBytesReplayTest, EveryKeptCaseHoldsEveryRule) {
  for (bool patch : {true, false}) {
    const fs::path folder = fs::path(TERRAVEX_SOURCE_DIR) / "fuzz" /
                            (patch ? "regressions-patch" : "regressions-rebuild");
    std::size_t replayed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      const std::string bytes = ReadFile(entry.path());
      EXPECT_EQ(Joined(Faults(terravex::fuzz::ReadBackCase(bytes), patch)), "");
      ++replayed;
    }
    EXPECT_GT(replayed, 0u) << "no kept case in " << folder;
  }
}

// The mutator's line edits, a few hundred of each reader, from the samples' listings and JSON.
TEST(BackToBytesReplayTest, TheMutatorsLineEditsOfTheSamplesHoldEveryRule) {
  constexpr unsigned kEdits = 150;
  for (const char* sample : {"lake.scn", "valley.sc1"}) {
    BackCase original{std::string(sample).ends_with(".sc1"),
                      ReadFile(fs::path(TERRAVEX_SOURCE_DIR) / "samples" / sample), ""};
    for (bool patch : {true, false}) {
      original.text = terravex::fuzz::ListingOf(original, !patch);
      ASSERT_FALSE(original.text.empty()) << sample;
      EXPECT_EQ(Joined(Faults(original, patch)), "") << sample << " unedited";
      const std::string bytes = terravex::fuzz::WriteBackCase(original);
      for (unsigned seed = 0; seed < kEdits; ++seed) {
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        data.resize(bytes.size() + 4096);
        const std::size_t size =
            terravex::fuzz::MutateBackCase(data.data(), bytes.size(), data.size(), seed);
        const BackCase edited =
            terravex::fuzz::ReadBackCase({reinterpret_cast<const char*>(data.data()), size});
        SCOPED_TRACE(std::string(sample) + (patch ? " listing" : " JSON") + ", edit " +
                     std::to_string(seed));
        EXPECT_EQ(Joined(Faults(edited, patch)), "");
      }
    }
  }
}

}  // namespace
