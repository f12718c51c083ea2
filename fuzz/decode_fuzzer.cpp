// libFuzzer target: one whole decode run in memory per input (doc/fuzzing.md). A broken rule
// aborts with the rule, so libFuzzer keeps the input as a finding; crashes, hangs, leaks and
// sanitizer reports are findings by themselves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/decode_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  terravex::fuzz::HarnessOutcome outcome =
      terravex::fuzz::RunHarnessCase(terravex::fuzz::ReadHarnessCase({data, size}));
  if (!outcome.faults.empty()) {
    for (const std::string& fault : outcome.faults)
      std::fprintf(stderr, "rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
