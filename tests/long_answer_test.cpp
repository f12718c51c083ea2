// The built tool fed an answer line of 64 MiB on standard input, as `terravex < /dev/zero`
// would be: the run ends with "Answer too long" and status 1, without holding the line in
// memory. Peak memory is that of the sanitizer-free build, so the sanitizer build leaves this
// test out.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"
#include "support/scripted_run.h"

namespace terravex {
namespace {

constexpr std::size_t kLineBytes = 64 * 1024 * 1024;
// Far below the line's length, and above what the tool takes for a run of any small file.
constexpr long kMostPeakKibibytes = 24 * 1024;

class LongAnswerTest : public testkit::ScriptedRunTest {
 protected:
  LongAnswerTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

TEST_F(LongAnswerTest, AnAnswerLineOf64MiBEndsTheRunWithoutFillingMemory) {
  // Zero bytes and a line end, written without holding them here: the run's peak memory
  // counts what it shares with this process when it starts.
  std::filesystem::path answers = root_ / "long-answer";
  std::ofstream(answers, std::ios::binary).seekp(kLineBytes) << '\n';
  ASSERT_EQ(std::filesystem::file_size(answers), kLineBytes + 1);
  testkit::ProgramRun run;
  run.program = TERRAVEX_BINARY;
  run.folder = work_;
  run.input = answers;
  run.output = root_ / "out";
  run.errors = root_ / "err";
  EXPECT_EQ(testkit::RunProgram(run), 1);
  EXPECT_TRUE(testkit::EndsWith(testkit::ReadWholeFile(run.errors), "Answer too long\n"));
  EXPECT_LT(std::filesystem::file_size(run.output), 4096u);
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, kMostPeakKibibytes);  // in KiB on Linux
}

}  // namespace
}  // namespace terravex
