// The record loop on several threads against the loop on one: every byte of the transcript,
// the listing and the map must be the same, for every kind of scenery and many ways of cutting
// it into segments, and a run that fails must fail the same way.
#include "run/parallel_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/scenery_generator.h"
#include "run/decode_run.h"
#include "run/memory_platform.h"
#include "run/run_failure.h"

namespace terravex {
namespace {

using bench::GenerateScenery;
using bench::SceneryFileKind;
using bench::SceneryOptions;

constexpr ClockReading kClock{2026, 12, 22, 10, 0, 0, 0};

struct RunResult {
  int status = -1;
  bool listing_written_elsewhere = false;
  std::string transcript;
  std::string listing;
  std::string map;
};

// A scenery file of `length` zero bytes that are not held anywhere: long enough to reach
// positions beyond 2^31.
class ZeroFile : public RandomAccessFile {
 public:
  explicit ZeroFile(std::int64_t length) : length_(length) {}
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    if (offset >= length_) return 0;
    auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), length_ - offset));
    std::memset(buffer, 0, n);
    return n;
  }
  std::int64_t Size() override { return length_; }

 private:
  std::int64_t length_;
};

// A file system whose scenery file "BIG.SCN" is a ZeroFile of `zero_length` bytes, whose listing
// output fails once it has been given more than `listing_room` bytes, and which notes whether the
// listing was written from a thread other than the run's own.
class TestFileSystem : public MemoryFileSystem {
 public:
  std::int64_t zero_length = 0;
  std::size_t listing_room = SIZE_MAX;
  std::thread::id run_thread = std::this_thread::get_id();
  std::atomic<bool> listing_written_elsewhere = false;

  SceneryOpening OpenScenery(const std::string& name) override {
    if (name != "BIG.SCN" || zero_length == 0) return MemoryFileSystem::OpenScenery(name);
    SceneryOpening opening;
    opening.name = name;
    opening.identity = {7, 7};
    opening.file = std::make_unique<ZeroFile>(zero_length);
    return opening;
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& name,
                                           const FileIdentity& keep) override {
    std::unique_ptr<OutputFile> file = MemoryFileSystem::CreateOutput(name, keep);
    if (!name.ends_with(".cod")) return file;
    return std::make_unique<WatchedListing>(std::move(file), *this);
  }

 private:
  // Takes bytes until the room is used up, then fails as a full disk does.
  class WatchedListing : public OutputFile {
   public:
    WatchedListing(std::unique_ptr<OutputFile> file, TestFileSystem& fs)
        : file_(std::move(file)), fs_(fs), room_(fs.listing_room) {}
    void Write(const char* data, std::size_t size) override {
      if (std::this_thread::get_id() != fs_.run_thread) fs_.listing_written_elsewhere = true;
      if (size > room_) throw RunFailure("Cannot write BASE.cod: No space left on device");
      room_ -= size;
      file_->Write(data, size);
    }
    void Close() override { file_->Close(); }

   private:
    std::unique_ptr<OutputFile> file_;
    TestFileSystem& fs_;
    std::size_t room_;
  };
};

struct Scenery {
  std::string name;       // as typed, without extension
  std::string type;       // SCN or SC1
  std::string file_name;  // with extension
  std::string bytes;
};

RunResult Decode(const Scenery& scenery, const std::string& start, const std::string& stop,
                 const ParallelSettings& settings, TestFileSystem* prepared = nullptr) {
  TestFileSystem own;
  TestFileSystem& fs = prepared ? *prepared : own;
  if (!scenery.bytes.empty()) fs.AddFile(scenery.file_name, scenery.bytes);
  MemoryConsole console({scenery.type, scenery.name, start, stop});
  FixedClock clock(kClock);
  RunResult result;
  result.status = DecodeRun(console, fs, clock, nullptr, settings);
  result.transcript = console.transcript();
  result.listing = fs.Contents(scenery.name + ".cod");
  result.map = fs.Contents(scenery.name + ".map");
  result.listing_written_elsewhere = fs.listing_written_elsewhere;
  return result;
}

void ExpectSameRun(const RunResult& one_thread, const RunResult& parallel) {
  EXPECT_EQ(parallel.status, one_thread.status);
  EXPECT_EQ(parallel.map, one_thread.map);
  // Whole texts this long are compared by their first difference, so that a failure says
  // where the two runs part.
  auto first_difference = [](const std::string& a, const std::string& b) {
    std::size_t i = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    return i == a.size() && i == b.size()
               ? std::string("none")
               : "at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
                     std::to_string(b.size());
  };
  EXPECT_EQ(first_difference(one_thread.transcript, parallel.transcript), "none");
  EXPECT_EQ(first_difference(one_thread.listing, parallel.listing), "none");
}

Scenery Generated(SceneryFileKind kind, std::size_t size, std::uint64_t seed) {
  SceneryOptions options;
  options.kind = kind;
  options.size = size;
  options.seed = seed;
  bool sc1 = kind == SceneryFileKind::Sc1;
  return {"BASE", sc1 ? "SC1" : "SCN", sc1 ? "BASE.SC1" : "BASE.SCN", GenerateScenery(options)};
}

struct Range {
  std::string start;
  std::string stop;
};

struct SameOutputCase {
  std::string what;
  Scenery scenery;
  Range range;
};

std::vector<SameOutputCase> SameOutputCases() {
  Scenery valid = Generated(SceneryFileKind::Valid, 300'000, 3);
  std::string length = std::to_string(valid.bytes.size());
  // Block openings move the description column further with each one, and bytes of no known
  // type make one long line that breaks at the listing's width: both carry across segments.
  std::string blocks;
  for (int i = 0; i < 30'000; ++i) blocks += i % 7 == 3 ? "\x1C" : "\x1B";
  std::string unknown_run(40'000, '\x00');
  return {
      {"valid stream, whole", valid, {"1", length}},
      {"valid stream, stop within", valid, {"1", "123457"}},
      {"valid stream, fractional start", valid, {"1000.5", length}},
      {"random bytes", Generated(SceneryFileKind::Random, 120'000, 5), {"1", "120000"}},
      {"SC1 file with header", Generated(SceneryFileKind::Sc1, 200'000, 9), {"1", "200000"}},
      {"SC1 file from within", Generated(SceneryFileKind::Sc1, 200'000, 9), {"2", "200000"}},
      {"nested blocks", {"BASE", "SCN", "BASE.SCN", blocks}, {"1", "30000"}},
      {"one long line of unknown bytes", {"BASE", "SCN", "BASE.SCN", unknown_run}, {"1", "40000"}},
      {"stop beyond the end", Generated(SceneryFileKind::Random, 50'001, 11), {"1", "9E9"}},
  };
}

TEST(ParallelRecordsTest, OutputIsTheSameAsOnOneThread) {
  const ParallelSettings kCuts[] = {{1, 64}, {3, 257}, {2, 4096}, {6, 8192}};
  for (const SameOutputCase& c : SameOutputCases()) {
    RunResult one_thread = Decode(c.scenery, c.range.start, c.range.stop, {});
    ASSERT_FALSE(one_thread.listing.empty()) << c.what;
    ASSERT_FALSE(one_thread.listing_written_elsewhere);
    for (const ParallelSettings& cut : kCuts) {
      SCOPED_TRACE(c.what + ", " + std::to_string(cut.workers) + " workers, segments of " +
                   std::to_string(cut.segment_bytes));
      RunResult parallel = Decode(c.scenery, c.range.start, c.range.stop, cut);
      EXPECT_TRUE(parallel.listing_written_elsewhere);  // the threads did the work
      ExpectSameRun(one_thread, parallel);
    }
  }
}

TEST(ParallelRecordsTest, OverflowBeyondTheLastWholePositionEndsTheRunAsOnOneThread) {
  // Zeros up to and beyond 2^31 (six-byte records of type 00): the record at 7FFFFFFC reaches
  // past the last whole position, and the run ends there with "Overflow" after everything
  // before it is written.
  constexpr std::int64_t kLength = 2'147'483'647LL + 3000;
  auto run = [&](const ParallelSettings& settings) {
    TestFileSystem fs;
    fs.zero_length = kLength;
    fs.AddFile("BIG.SCN", "listed, but opened as the zero file");
    return Decode({"BIG", "SCN", "BIG.SCN", ""}, "2147440000", "2147489000", settings, &fs);
  };
  RunResult one_thread = run({});
  EXPECT_EQ(one_thread.status, 1);
  EXPECT_TRUE(one_thread.transcript.ends_with("P =  2.147484E+09           $7FFFFFFC\nOverflow\n"))
      << one_thread.transcript.substr(one_thread.transcript.size() - 200);
  for (const ParallelSettings& cut : {ParallelSettings{2, 1000}, ParallelSettings{4, 8192}}) {
    SCOPED_TRACE(std::to_string(cut.segment_bytes));
    RunResult parallel = run(cut);
    EXPECT_TRUE(parallel.listing_written_elsewhere);
    ExpectSameRun(one_thread, parallel);
  }
}

TEST(ParallelRecordsTest, FailedListingWriteEndsTheRunWithItsMessage) {
  Scenery valid = Generated(SceneryFileKind::Valid, 200'000, 4);
  RunResult whole = Decode(valid, "1", "200000", {});
  ASSERT_EQ(whole.status, 0);
  for (const ParallelSettings& cut : {ParallelSettings{}, ParallelSettings{3, 2000}}) {
    SCOPED_TRACE(cut.workers);
    TestFileSystem fs;
    fs.listing_room = 1'000'000;
    RunResult failed = Decode(valid, "1", "200000", cut, &fs);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.transcript.ends_with("\nCannot write BASE.cod: No space left on device\n"))
        << failed.transcript.substr(failed.transcript.size() - 200);
    // What reached the file before the failure is the listing's beginning.
    EXPECT_GT(failed.listing.size(), 900'000u);
    EXPECT_LE(failed.listing.size(), 1'000'000u);
    EXPECT_TRUE(whole.listing.starts_with(failed.listing));
  }
}

TEST(ParallelRecordsTest, ObserverSeesEveryTurnInOrderAndItsStopEndsTheRun) {
  Scenery random = Generated(SceneryFileKind::Random, 60'000, 8);
  struct Stopped {};
  auto run = [&](const ParallelSettings& settings, std::int64_t stop_after,
                 std::vector<double>& froms) {
    MemoryFileSystem fs;
    fs.AddFile(random.file_name, random.bytes);
    MemoryConsole console({"SCN", "BASE", "1", "60000"});
    FixedClock clock(kClock);
    TurnObserver observe = [&](double from, double) {
      froms.push_back(from);
      if (static_cast<std::int64_t>(froms.size()) == stop_after) throw Stopped{};
    };
    try {
      return DecodeRun(console, fs, clock, observe, settings);
    } catch (const Stopped&) {
      return -1;
    }
  };
  std::vector<double> one_thread;
  std::vector<double> parallel;
  EXPECT_EQ(run({}, 0, one_thread), 0);
  EXPECT_EQ(run({3, 500}, 0, parallel), 0);
  EXPECT_EQ(parallel, one_thread);

  // A stop thrown by the observer leaves the run as it does on one thread.
  std::vector<double> stopped;
  EXPECT_EQ(run({3, 500}, 10'000, stopped), -1);
  EXPECT_EQ(stopped.size(), 10'000u);
}

TEST(ParallelRecordsTest, WorkersForTheUsableCores) {
  struct Case {
    int cores;
    int workers;
  };
  // The skim and the writer take a core each; a single core decodes without threads.
  for (Case c : {Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{8, 6}, Case{64, 6}}) {
    EXPECT_EQ(MachineParallelSettings(c.cores).workers, c.workers) << c.cores << " cores";
  }
}

}  // namespace
}  // namespace terravex
