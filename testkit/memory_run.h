// A whole run of the tool held in memory: scripted answers, a folder of files in memory and a
// fixed clock, for the tests and the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogue.h"
#include "records/scenery_reader.h"
#include "testkit/memory_platform.h"

namespace terravex::testkit {

// The clock of every in-memory run unless one sets another: 01-05-2001 09:05:00 once rounded.
inline constexpr ClockReading kMemoryRunClock{2001, 1, 5, 9, 4, 59, 50};

struct MemoryRun {
  explicit MemoryRun(std::vector<std::string> answers, std::string folder = "/scenery",
                     std::uint64_t free_bytes = 1'000'000)
      : fs(std::move(folder), free_bytes), console(std::move(answers)) {}

  // The dialogue over the console, the files and the clock; its exit status.
  int Go(RecordObserver* observer = nullptr,
         std::size_t read_block_size = SceneryReader::kBlockSize) {
    return RunDialogue(console, fs, clock, observer, read_block_size);
  }
  const std::string& transcript() const { return console.transcript(); }

  MemoryFileSystem fs;
  MemoryConsole console;
  FixedClock clock{kMemoryRunClock};
};

}  // namespace terravex::testkit
