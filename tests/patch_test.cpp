// --patch's reader against an original that changes while it is read: the fault names the
// original, not a line of the listing that only differs because of it.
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

TEST(PatchTest, AnOriginalCutShortWhilePatchedIsNamed) {
  // A file of 600 line records (12 A B): the listing names each byte.
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += "\x12\x07";
  testkit::MemoryRun run({"SCN", "lines", "1", "99999"});
  run.fs.AddFile("lines.SCN", bytes);
  ASSERT_EQ(run.Go(), 0) << run.transcript();
  testkit::MemoryFile listing(run.fs.Contents("lines.cod"));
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
