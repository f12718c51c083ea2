// libFuzzer target for one reader that goes back to the bytes (back_to_bytes_harness.h), built
// twice: with TERRAVEX_FUZZ_PATCH=1 --patch's listing reader over a scenery file and an edited
// listing of it, with 0 --rebuild's JSON reader over edited JSON Lines written over a copy of it.
// A broken rule aborts, so libFuzzer keeps the input as a finding.
#include <cstdio>
#include <cstdlib>

#include "fuzz/back_to_bytes_harness.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned seed) {
  // Half the edits are the line edits of a user or an editor, half libFuzzer's own.
  if (seed % 2 == 0) return terravex::fuzz::MutateBackCase(data, size, max_size, seed);
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  terravex::fuzz::BackCase back_case =
      terravex::fuzz::ReadBackCase({reinterpret_cast<const char*>(data), size});
  const auto faults = TERRAVEX_FUZZ_PATCH ? terravex::fuzz::PatchFaults(back_case)
                                          : terravex::fuzz::RebuildFaults(back_case);
  for (const std::string& fault : faults) {
    std::fprintf(stderr, "rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
