// --patch's reader against an original that changes while it is read (cut short, or written
// over in place): the fault names the original, not a line of the listing that only differs
// because of it, and no copy of bytes the listing was not checked against is made.
#include "output/patch.h"

#include <gtest/gtest.h>

#include <string>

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
