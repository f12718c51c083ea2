// --patch's reader against an original that changes while it is read (cut short, or written
// over in place): the fault names the original, not a line of the listing that only differs
// because of it, and no copy of bytes the listing was not checked against is made.
#include "output/patch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_failure.h"
#include "testkit/memory_file.h"
#include "testkit/memory_run.h"
#include "testkit/string_sink.h"

namespace terravex {
namespace {

// A file cut to `cut_to` bytes once it has been read `reads` times.
class CutWhileRead : public testkit::MemoryFile {
 public:
  CutWhileRead(std::string bytes, int reads, std::size_t cut_to)
      : MemoryFile(std::move(bytes)), reads_(reads), cut_to_(cut_to) {}
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    if (reads_-- == 0) bytes().resize(cut_to_);
    return MemoryFile::ReadAt(offset, buffer, size);
  }

 private:
  int reads_;
  std::size_t cut_to_;
};

// A file whose byte at `offset` becomes `byte` once it has been read `reads` times; it counts
// the reads.
class WrittenOverWhileRead : public testkit::MemoryFile {
 public:
  WrittenOverWhileRead(std::string bytes, int reads, std::size_t offset, char byte)
      : MemoryFile(std::move(bytes)), reads_(reads), offset_(offset), byte_(byte) {}
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    if (reads_-- == 0) bytes()[offset_] = byte_;
    ++count_;
    return MemoryFile::ReadAt(offset, buffer, size);
  }
  int count() const { return count_; }

 private:
  int reads_;
  std::size_t offset_;
  char byte_;
  int count_ = 0;
};

class PatchTest : public ::testing::Test {
 protected:
  // A file of 600 line records (12 A B): the listing names each byte.
  PatchTest() {
    for (int i = 0; i < 600; ++i) bytes_ += "\x12\x07";
    testkit::MemoryRun run({"SCN", "lines", "1", "99999"});
    run.fs.AddFile("lines.SCN", bytes_);
    EXPECT_EQ(run.Go(), 0) << run.transcript();
    listing_ = run.fs.Contents("lines.cod");
  }

  std::string bytes_;
  std::string listing_;
};

TEST_F(PatchTest, AnOriginalCutShortWhilePatchedIsNamed) {
  const std::string& bytes = bytes_;
  testkit::MemoryFile listing(listing_);
  for (int reads : {0, 1}) {
    SCOPED_TRACE(reads);
    CutWhileRead original(bytes, reads, 100);
    testkit::StringSink out;
    try {
      PatchFromListing(original, "lines.scn", SceneryKind::Scn, listing, "lines.cod", out);
      ADD_FAILURE() << "no fault found";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "lines.scn changed while it was patched: it had 1200 bytes, now 100");
    }
  }
}

}  // namespace
}  // namespace terravex

namespace terravex {
namespace {

TEST_F(PatchTest, AnOriginalWrittenOverInPlaceWhilePatchedIsNamed) {
  constexpr std::size_t kOffset = 999;  // the second byte of the 500th record
  testkit::MemoryFile listing(listing_);
  // The reads an unchanged patch makes; a change before any of them is seen by the whole patch.
  WrittenOverWhileRead unchanged(bytes_, -1, kOffset, '\x08');
  testkit::StringSink copy;
  PatchFromListing(unchanged, "lines.scn", SceneryKind::Scn, listing, "lines.cod", copy);
  ASSERT_TRUE(copy.bytes == bytes_);
  ASSERT_GE(unchanged.count(), 2);
  for (int reads = 1; reads < unchanged.count(); ++reads) {
    SCOPED_TRACE(reads);
    WrittenOverWhileRead original(bytes_, reads, kOffset, '\x08');
    testkit::StringSink out;
    try {
      PatchFromListing(original, "lines.scn", SceneryKind::Scn, listing, "lines.cod", out);
      ADD_FAILURE() << "no fault found";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "lines.scn changed while it was patched: its 1200 bytes are not those it had "
                "when the patch began");
    }
  }
}

}  // namespace
}  // namespace terravex

namespace terravex {
namespace {

// The position a record line's prefix names ("  1,386  $56A    | ..."); none for other lines.
std::optional<long> RecordLinePosition(const std::string& line) {
  std::size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return std::nullopt;
  if (line[at] == '%') ++at;
  const std::size_t digits = at;
  while (at < line.size() &&
         (std::isdigit(static_cast<unsigned char>(line[at])) || line[at] == ',')) {
    ++at;
  }
  if (at == digits || at == line.size() || line[at] != ' ') return std::nullopt;
  at = line.find_first_not_of(' ', at);
  if (at == std::string::npos || line[at] != '$') return std::nullopt;
  std::size_t end = at + 1;
  while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
  if (end == at + 1) return std::nullopt;
  return std::stol(line.substr(at + 1, end - at - 1), nullptr, 16);
}

// Each line of lake's listing deleted in turn (but for the header's two): the fault names the
// line where the listing first differs, the last of a run of lines that are all the deleted one,
// and the record whose line it is, the one whose position prefix stands last at or before it.
TEST(PatchDeletedLineTest, EveryDeletedLineOfTheLakesListingIsNamedWithItsRecord) {
  std::ifstream file(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(bytes.size(), 3072U);
  testkit::MemoryRun run({"SCN", "lake", "1", "99999"});
  run.fs.AddFile("lake.SCN", bytes);
  ASSERT_EQ(run.Go(), 0) << run.transcript();
  const std::string listing = run.fs.Contents("lake.cod");
  std::vector<std::string> lines;  // each with its line end
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = std::min(listing.find('\n', start), listing.size() - 1) + 1;
    lines.push_back(listing.substr(start, end - start));
    start = end;
  }
  ASSERT_GT(lines.size(), 500U);
  ASSERT_EQ(lines.back().find('\n'), std::string::npos);  // the last line has no line end
  std::optional<long> owner;
  for (std::size_t deleted = 0; deleted < lines.size(); ++deleted) {
    if (std::optional<long> position = RecordLinePosition(lines[deleted])) owner = position;
    if (deleted < 2) continue;
    std::size_t differs = deleted;  // the first line of the edited listing that differs
    while (differs + 1 < lines.size() && lines[differs + 1] == lines[deleted]) ++differs;
    std::string edited;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i != deleted) edited += lines[i];
    }
    SCOPED_TRACE("line " + std::to_string(deleted + 1) + " deleted: " + lines[deleted]);
    testkit::MemoryFile original(bytes);
    testkit::MemoryFile edited_listing(edited);
    testkit::StringSink out;
    try {
      PatchFromListing(original, "lake.scn", SceneryKind::Scn, edited_listing, "lake.cod", out);
      ADD_FAILURE() << "no fault found";
      continue;
    } catch (const RunFailure& failure) {
      const std::string message = failure.what();
      const std::string record =
          owner ? "the record at position " + std::to_string(*owner) : "the listing's opening";
      const bool last = differs + 1 == lines.size();
      EXPECT_TRUE(message.starts_with("lake.cod:" + std::to_string(differs + 1) + ": ")) << message;
      EXPECT_NE(
          message.find(
              (last ? "the listing ends before the line of " : "this line is not the line of ") +
              record + " that the listing of the file to patch has here: was a line deleted"),
          std::string::npos)
          << message;
    }
  }
}

}  // namespace
}  // namespace terravex
