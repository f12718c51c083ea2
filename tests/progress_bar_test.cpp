// The text of the command line's progress bar: the name fitted to the terminal, the bar and the
// per cent of the file's bytes before the current record, and the rate since the start.
#include "app/console/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "support/listing_text.h"
#include "testkit/memory_platform.h"

namespace terravex {
namespace {

using testkit::FixedClock;
using testkit::MemoryConsole;
using testkit::Repeat;

constexpr std::int64_t kSecond = 1'000'000'000;

struct Case {
  std::string name;
  std::int64_t length;
  double start;
  double position;
  std::int64_t elapsed;
  int width;
  std::string text;
};

TEST(ProgressBarTest, TextFitsTheTerminalAndShowsPerCentAndRate) {
  const std::string bar0 = "[....................]";
  const Case cases[] = {
      {"lake.scn", 1000, 1, 1, 0, 80, "lake.scn " + bar0 + "   0%"},
      {"lake.scn", 1000, 1, 501, kSecond, 80, "lake.scn [##########..........]  50%  500 B/s"},
      {"lake.scn", 1000, 1, 1001, 2 * kSecond, 80, "lake.scn [####################] 100%  500 B/s"},
      // A record beyond the end of the file (a start past it) counts as the whole file.
      {"lake.scn", 1000, 5000, 5000, kSecond, 80, "lake.scn [####################] 100%  0 B/s"},
      // The rate counts from the start, in steps of a thousand.
      {"big.scn", 100'000'000, 1'000'001, 3'000'001, kSecond, 80,
       "big.scn [....................]   3%  2.0 MB/s"},
      {"big.scn", 100'000'000, 1, 1501, kSecond, 80,
       "big.scn [....................]   0%  1.5 kB/s"},
      // A long name keeps its end, cut at a whole character.
      {"areas/of/the/lake/district/lakeside.scn", 1000, 1, 1, 0, 60,
       "...ict/lakeside.scn " + bar0 + "   0%"},
      // The cut falls on the second byte of an é: the name goes on from the next é.
      {"x" + Repeat("\xC3\xA9", 10) + "a.scn", 1000, 1, 1, 0, 60,
       "..." + Repeat("\xC3\xA9", 5) + "a.scn " + bar0 + "   0%"},
      // Too narrow for the name: the bar alone, cut so that the line does not wrap.
      {"lake.scn", 1000, 1, 501, kSecond, 42, "[##########..........]  50%  500 B/s"},
      {"lake.scn", 1000, 1, 501, kSecond, 20, "[##########........"},
  };
  for (const Case& c : cases) {
    MemoryConsole console({});
    console.set_error_terminal(c.width);
    FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
    ProgressBar bar(console, clock, c.name, c.length, c.start);
    std::string text = bar.Text(c.position, c.elapsed, c.width);
    EXPECT_EQ(text, c.text) << c.name << " at " << c.position << ", width " << c.width;
    EXPECT_LE(text.size(), static_cast<std::size_t>(c.width - 1));
  }
}

TEST(ProgressBarTest, BatchTextShowsTheFilesDoneAndThePerCentOfAllTheirBytes) {
  struct BatchCase {
    std::int64_t bytes;  // of all the files
    BatchProgress progress;
    std::int64_t elapsed;
    int width;
    std::string text;
  };
  const BatchCase cases[] = {
      {64'000'000, {0, 64, 0, 0}, 0, 80, "0/64 files [....................]   0%"},
      {64'000'000,
       {3, 64, 16'000'000, 16'000'000},
       kSecond,
       80,
       "3/64 files [#####...............]  25%  16.0 MB/s"},
      {64'000'000,
       {64, 64, 64'000'000, 64'000'000},
       4 * kSecond,
       80,
       "64/64 files [####################] 100%  16.0 MB/s"},
      // Decodes that start past the files' first bytes: the rate counts what was decoded.
      {64'000'000,
       {0, 64, 32'000'000, 2'000'000},
       kSecond,
       80,
       "0/64 files [##########..........]  50%  2.0 MB/s"},
      // Only empty or missing files: the files done are the measure.
      {0, {1, 2, 0, 0}, kSecond, 80, "1/2 files [##########..........]  50%  0 B/s"},
      // Too narrow for the count: the bar alone, cut so that the line does not wrap.
      {100, {1, 2, 50, 50}, kSecond, 20, "[##########........"},
  };
  for (const BatchCase& c : cases) {
    MemoryConsole console({});
    console.set_error_terminal(c.width);
    FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
    BatchProgressBar bar(console, clock, c.bytes);
    EXPECT_EQ(bar.Text(c.progress, c.elapsed, c.width), c.text);
  }
}

}  // namespace
}  // namespace terravex
