// The output set after a failure: every output is still committed as far as it can be, and what
// a clean-up step throws (a number the text engine cannot write, memory, a full disk, a second
// signal, a fault of the code) never takes the place of the failure that ended the run.
#include "output/output_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/output_claims.h"
#include "platform/interruption.h"
#include "platform/run_failure.h"
#include "testkit/memory_platform.h"
#include "text/text_failure.h"

namespace terravex {
namespace {

using testkit::MemoryFileSystem;

// Outputs whose Close throws what the test chooses, after their bytes have reached the file.
class FailingCloseFileSystem : public MemoryFileSystem {
 public:
  explicit FailingCloseFileSystem(std::function<void()> fail) : fail_(std::move(fail)) {}

  std::unique_ptr<OutputFile> CreateOutput(const std::string& name,
                                           const FileIdentity& keep) override {
    return std::make_unique<FailingClose>(MemoryFileSystem::CreateOutput(name, keep), fail_);
  }

 private:
  class FailingClose : public OutputFile {
   public:
    FailingClose(std::unique_ptr<OutputFile> file, std::function<void()> fail)
        : file_(std::move(file)), fail_(std::move(fail)) {}
    std::optional<FileIdentity> identity() const override { return file_->identity(); }
    bool created() const override { return file_->created(); }
    void Lock() override { file_->Lock(); }
    void CloseAndRemoveIfCreated() override { file_->CloseAndRemoveIfCreated(); }
    void Empty() override { file_->Empty(); }
    void Write(const char* data, std::size_t size) override { file_->Write(data, size); }
    void Close() override {
      file_->Close();
      fail_();
    }

   private:
    std::unique_ptr<OutputFile> file_;
    std::function<void()> fail_;
  };

  std::function<void()> fail_;
};

TEST(OutputSetTest, ACleanUpThatThrowsNeverReplacesTheFirstFailure) {
  const std::vector<std::pair<std::string, std::function<void()>>> thrown = {
      {"a number the text engine cannot write", [] { throw TextFailure(); }},
      {"memory", [] { throw std::bad_alloc(); }},
      {"a full disk", [] { throw RunFailure("Cannot close b.map: No space left on device"); }},
      {"a second signal", [] { throw Interruption(StopCause::Interrupt); }},
      {"a fault of the code", [] { throw std::logic_error("a rule of the code broken"); }},
  };
  for (const auto& [what, fail] : thrown) {
    SCOPED_TRACE(what);
    FailingCloseFileSystem fs(fail);
    fs.AddFile("lake.scn", "\x04");
    OutputClaims claims;
    OutputSet outputs(fs, claims, 0, *fs.Identify("lake.scn"));
    std::vector<std::string> committed;
    for (std::string name : {"lake.cod", "lake.map"}) {
      OutputFile& file = outputs.Open(name, "the " + name);
      outputs.WhenCommitted(file, [&committed, &file, name] {
        file.Write("end", 3);
        committed.push_back(name);
      });
    }
    outputs.Hold();
    outputs.Empty();
    EXPECT_NO_THROW(outputs.Withdraw());
    // Each output got its last bytes, the second after the first one's close threw.
    EXPECT_EQ(committed, (std::vector<std::string>{"lake.cod", "lake.map"}));
    EXPECT_EQ(fs.Contents("lake.cod"), "end");
    EXPECT_EQ(fs.Contents("lake.map"), "end");
  }
}

TEST(OutputSetTest, ANameAnotherOwnerClaimsIsRefusedBeforeItIsCreated) {
  MemoryFileSystem fs;
  fs.AddFile("a.scn", "\x04");
  fs.AddFile("b.cod", "kept");
  OutputClaims claims;
  claims.ClaimOutput(fs, "b.cod", 1);
  OutputSet outputs(fs, claims, 0, *fs.Identify("a.scn"));
  outputs.Open("a.cod", "the listing file");
  fs.AddLink("a.map", "b.cod");
  try {
    outputs.Open("a.map", "the map file");
    FAIL() << "a.map was opened";
  } catch (const RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Cannot create a.map: it leads to b.cod");
  }
  // Withdrawn before anything was written: the file this set created goes, the claimed stays.
  outputs.Withdraw();
  EXPECT_FALSE(fs.Identify("a.cod").has_value());
  EXPECT_EQ(fs.Contents("b.cod"), "kept");
}

// Standard error's file against the run's claims: an output or an input refuses the run and
// silences standard error; standard output's file and a file of no claim are free.
TEST(OutputSetTest, StandardErrorIsRefusedWhereItLeadsToAFileOfTheRun) {
  struct Case {
    std::string errors_to;  // the file standard error leads to
    std::string refusal;    // empty: the run goes on
    bool silenced;
  };
  const Case cases[] = {
      {"a.cod",
       "standard error leads to a.cod, which this run writes: send it to another file or to "
       "the terminal",
       true},
      {"a.scn",
       "standard error leads to the scenery file a.scn: send it to another file or to the "
       "terminal",
       true},
      {"log", "", false},
      {"other", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors_to);
    MemoryFileSystem fs;
    fs.AddFile("a.scn", "\x04");
    fs.AddFile("a.cod", "");
    fs.AddFile("log", "");
    fs.AddFile("other", "");
    testkit::MemoryConsole console({});
    OutputClaims claims;
    claims.ClaimStandardOutput(fs.Identify("log"));
    claims.ClaimStandardError(fs.Identify(c.errors_to));
    claims.ClaimInput(fs.Identify("a.scn"), 0, "the scenery file a.scn");
    claims.ClaimOutput(fs, "a.cod", 0);
    try {
      RefuseStandardErrorOnItsFiles(claims, console);
      EXPECT_EQ(c.refusal, "");
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.what(), c.refusal);
    }
    EXPECT_EQ(console.silenced(), c.silenced);
  }
}

// An output opened later (the dialogue's, OUT) that leads to standard error's file is refused
// before it is emptied; the listing sent to standard output may share that file.
TEST(OutputSetTest, AnOutputThatLeadsToStandardErrorsFileIsRefused) {
  MemoryFileSystem fs;
  fs.AddFile("a.scn", "\x04");
  fs.AddFile("err", "kept");
  OutputClaims claims;
  claims.ClaimStandardError(fs.Identify("err"));
  OutputSet outputs(fs, claims, 0, *fs.Identify("a.scn"));
  fs.AddLink("a.cod", "err");
  try {
    outputs.Open("a.cod", "the listing file");
    FAIL() << "a.cod was opened";
  } catch (const RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Cannot create a.cod: it leads to standard error's file");
  }
  outputs.Withdraw();
  EXPECT_EQ(fs.Contents("err"), "kept");
}

}  // namespace
}  // namespace terravex
