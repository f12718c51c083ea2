/*
 * Gives each test a temporary folder, runs the built tool in its work subfolder and collects exit
 * status, output and errors. The public run methods differ only in the ProgramRun they prepare;
 * RunWith fills in the rest and starts it, while a terminal run goes its own way. Scenery files
 * are stamped with their bytes and a past modification time when added, and TearDown checks those
 * stamps before it removes the folder, so a run that alters its input fails the test.
 */
#include "support/scripted_run.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/run_program.h"

namespace terravex::testkit {

namespace fs = std::filesystem;

namespace {

// A modification time long past (2001), set on every scenery file a test puts in place.
const fs::file_time_type kPastTime = fs::file_time_type::clock::from_sys(
    std::chrono::sys_seconds{std::chrono::seconds{1'000'000'000}});

// A new folder of its own under the system's folder for temporary files.
fs::path NewTemporaryFolder() {
  // create_directory returns false for a name already taken, and the loop then draws another
  // number. Other failures throw, so it can't spin on them. The canonical path has no symbolic
  // links in it.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    fs::path folder = fs::temp_directory_path() / ("terravex-run-" + std::to_string(random()));
    if (fs::create_directory(folder)) return fs::canonical(folder);
  }
}

}  // namespace

::testing::AssertionResult EndsWith(const std::string& text, const std::string& tail) {
  // The size is tested first because the subtraction would wrap for a text shorter than the tail.
  if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
    return ::testing::AssertionSuccess();
  // Up to 40 characters before the expected tail are shown as context.
  std::size_t shown = std::min(text.size(), tail.size() + 40);
  return ::testing::AssertionFailure()
         << "the text ends with\n[" << text.substr(text.size() - shown) << "]\nnot with\n[" << tail
         << "]";
}

// Binary mode keeps the 13 10 line ends. A file that can't be opened gives an empty string, not an
// error.
std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Closing flushes the buffer, so a failed write shows in the stream's state before it is tested.
  out.close();
  // A fixture that was not written would make the test check something else.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path Utf8Path(std::string_view name) {
  // The char8_t string makes the path read the name as UTF-8, whatever the system's narrow
  // encoding.
  return fs::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Name(const fs::path& path) {
  std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// The tool runs in work_, while its answers, output and errors lie beside it in root_, out of
// FolderNames.
void ScriptedRunTest::SetUp() {
  root_ = NewTemporaryFolder();
  work_ = root_ / "work";
  fs::create_directory(work_);
}

void ScriptedRunTest::TearDown() {
  for (const Stamp& before : stamps_) {
    Stamp after = StampOf(before.path);
    EXPECT_TRUE(after.bytes == before.bytes) << before.path << ": its bytes were changed";
    EXPECT_TRUE(after.mtime == before.mtime)
        << before.path << ": its modification time was changed";
  }
  fs::remove_all(root_);
}

ScriptedRunTest::Stamp ScriptedRunTest::StampOf(const fs::path& path) {
  std::error_code missing;  // a removed file keeps no time; its bytes show the loss
  return {path, ReadWholeFile(path), fs::last_write_time(path, missing)};
}

// With a time in 2001, even a rewrite with equal bytes shows as a change. The stamp is read back
// after the time is set, so it holds the time as the file system stored it.
void ScriptedRunTest::KeepStamp(const fs::path& path) {
  std::error_code error;
  fs::last_write_time(path, kPastTime, error);
  ASSERT_FALSE(error) << path << ": " << error.message();
  stamps_.push_back(StampOf(path));
}

void ScriptedRunTest::AddScenery(const std::string& name, const std::string& bytes) {
  fs::path path = work_ / Utf8Path(name);
  WriteWholeFile(path, bytes);
  KeepStamp(path);
}

// The length must be at least the tail's size, or the unsigned subtraction wraps. With length 1000
// and a tail of 10 bytes, writing starts at 990 and the file keeps its length.
void ScriptedRunTest::AddSparseScenery(const std::string& name, std::uintmax_t length,
                                       const std::string& tail) {
  fs::path path = work_ / Utf8Path(name);
  WriteWholeFile(path, "");
  // Growing an empty file leaves a hole where the system allows it.
  fs::resize_file(path, length);
  // Opening for both reading and writing keeps the contents; for writing alone it would cut the
  // file back to nothing.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(length - tail.size()));
  file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  file.close();
  ASSERT_TRUE(file) << path;
  KeepStamp(path);
}

ScriptedOutcome ScriptedRunTest::Run(const std::string& answers, const std::string& setup) {
  ProgramRun run;
  run.shell_setup = setup;
  return RunWith(answers, std::move(run));
}

ScriptedOutcome ScriptedRunTest::RunWithOutputClosedAfterFirstByte(const std::string& answers) {
  ProgramRun run;
  run.output_closed_after_first_byte = true;
  return RunWith(answers, std::move(run));
}

ScriptedOutcome ScriptedRunTest::RunArguments(const std::vector<std::string>& arguments,
                                              const std::string& output_appended_to) {
  ProgramRun run;
  run.arguments = arguments;
  // An empty name leaves run.output empty, and RunWith then picks its default file.
  if (!output_appended_to.empty()) {
    run.output = work_ / fs::u8path(output_appended_to);
    run.output_appended = true;
  }
  return RunWith("", std::move(run));
}

ScriptedOutcome ScriptedRunTest::RunWithOutputTo(const std::string& answers,
                                                 const std::vector<std::string>& arguments,
                                                 const std::string& output_to) {
  ProgramRun run;
  run.arguments = arguments;
  // An absolute output_to replaces work_ in the joined path.
  run.output = work_ / fs::u8path(output_to);
  return RunWith(answers, std::move(run));
}

ScriptedOutcome ScriptedRunTest::RunArgumentsWithInput(const std::vector<std::string>& arguments,
                                                       const std::string& input,
                                                       const std::string& setup) {
  ProgramRun run;
  run.arguments = arguments;
  run.shell_setup = setup;
  return RunWith(input, std::move(run));
}

ScriptedOutcome ScriptedRunTest::RunArgumentsWithOutputClosedAfterFirstByte(
    const std::vector<std::string>& arguments) {
  ProgramRun run;
  run.arguments = arguments;
  run.output_closed_after_first_byte = true;
  return RunWith("", std::move(run));
}

// Program, folder, input and errors are overwritten here whatever the caller set; only an output
// path already given is kept.
ScriptedOutcome ScriptedRunTest::RunWith(const std::string& answers, ProgramRun run) {
  WriteWholeFile(root_ / "answers", answers);
  run.program = binary_;
  run.folder = work_;
  run.input = root_ / "answers";
  if (run.output.empty()) run.output = root_ / "out";
  run.errors = root_ / "err";
  ScriptedOutcome outcome;
  outcome.status = RunProgram(run);
  // The console stays empty for a closed pipe, which writes no output file, and for appended
  // output, whose file also holds earlier text.
  if (!run.output_closed_after_first_byte && !run.output_appended) {
    outcome.console = ReadWholeFile(run.output);
  }
  outcome.errors = ReadWholeFile(run.errors);
  return outcome;
}

// Standard output and error share the terminal, so both land in console and errors stays empty.
ScriptedOutcome ScriptedRunTest::RunAtTerminal(const std::string& answers) {
  ScriptedOutcome outcome;
  outcome.status = RunProgramAtTerminal(binary_, work_, answers, outcome.console);
  return outcome;
}

std::vector<std::string> ScriptedRunTest::FolderNames() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
    names.push_back(Utf8Name(entry.path().filename()));
  }
  // Directory iteration has no fixed order, so the names are sorted for comparison.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace terravex::testkit
