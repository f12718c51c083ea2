// The built tool in the runs that could lose or mix a user's files: outputs that lead to another
// FILE, to another output or to standard output, values out of range, a file too long for a
// whole decode, a failed run, several listings on standard output and a closed pipe. Each row
// sets up a folder, runs the tool once and checks the status, the messages and every file byte
// for byte (listings with their date masked); every scenery file must be left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/posix/system.h"
#endif

#include "support/run_program.h"
#include "support/scripted_run.h"
#include "support/system_texts.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::EndsWith;
using terravex::testkit::kOnWindows;
using terravex::testkit::ReadWholeFile;
using terravex::testkit::WriteWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;

const std::string kSamples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
const std::string kHint = "Try 'terravex --help' for more information.\n";
const std::string kOldBytes = "what the user kept here\n";

// One step of a row's setup in the work folder.
struct Step {
  enum Kind { kSample, kOld, kHardLink, kSymbolicLink, kFolder } kind;
  std::string name;
  std::string what;  // kSample: the sample's name; a link: its target
};

// What a file must hold after the run.
struct Expect {
  enum Kind { kAsBefore, kAbsent, kListingOf, kMapOf } kind;
  std::string name;
  std::string file;  // kListingOf, kMapOf: the FILE decoded alone gives these bytes
};

struct Row {
  std::string what;
  std::vector<Step> setup;
  std::vector<std::string> arguments;  // none: the dialogue, answering `answers`
  std::string answers;
  std::string output_to;  // not empty: standard output is this work file, emptied first
  int status;
  std::string errors;
  std::vector<Expect> files;
  // The FILEs whose listings standard output must hold, in turn; none: not checked.
  std::optional<std::vector<std::string>> listings_on_output;
  std::string posix_only = "";  // not empty: why the row cannot be set up on Windows
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.what;
}

#ifdef _WIN32
using SystemFileSystem = terravex::WindowsFileSystem;
#else
using SystemFileSystem = terravex::PosixFileSystem;
#endif

std::string SharingViolationText() {
#ifdef _WIN32
  return terravex::WindowsErrorText(ERROR_SHARING_VIOLATION);
#else
  return "";
#endif
}

// The refusal of an output that standard output already holds: its name is asked what it
// leads to before it is opened, so Windows, which would refuse a second writer of the file,
// gives the same message.
std::string HeldByStandardOutput(const std::string& name) {
  return "Cannot create " + name + ": it leads to standard output";
}

// An output name as the tool joins it to the -o folder.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + (kOnWindows ? "\\" : "/") + name;
}

// The date and time of a header, which differ between two runs: "dd-dd-dddd", blanks, then
// "dd:dd:dd", each digit masked. (No std::regex: GCC 12 warns inside it under the sanitizers.)
std::string DatesMasked(std::string text) {
  const auto fits = [&](std::size_t at, const char* shape) {
    for (std::size_t k = 0; shape[k] != '\0'; ++k) {
      const char c = at + k < text.size() ? text[at + k] : '\0';
      if (shape[k] == 'd' ? (c < '0' || c > '9') : c != shape[k]) return false;
    }
    return true;
  };
  for (std::size_t at = 0; at + 10 < text.size(); ++at) {
    if (!fits(at, "dd-dd-dddd")) continue;
    std::size_t time = at + 10;
    while (time < text.size() && (text[time] == ' ' || text[time] == '\t')) ++time;
    if (time == at + 10 || !fits(time, "dd:dd:dd")) continue;
    text.replace(time, 8, "hh:mm:ss");
    text.replace(at, 10, "mm-dd-yyyy");
    at = time + 7;
  }
  return text;
}

std::string BaseName(const std::string& file) {
  return file.substr(0, file.rfind('.'));
}

class OutputSafetyTest : public terravex::testkit::ScriptedRunTest {
 protected:
  OutputSafetyTest() : ScriptedRunTest(TERRAVEX_BINARY) {}

  void Prepare(const std::vector<Step>& setup) {
    for (const Step& step : setup) {
      fs::path path = work_ / step.name;
      fs::create_directories(path.parent_path());
      switch (step.kind) {
        case Step::kSample:
          AddScenery(step.name, ReadWholeFile(kSamples + step.what));
          break;
        case Step::kOld:
          WriteWholeFile(path, kOldBytes);
          break;
        case Step::kHardLink:
          fs::create_hard_link(work_ / step.what, path);
          break;
        case Step::kSymbolicLink:
          fs::create_symlink(step.what, path);
          break;
        case Step::kFolder:
          fs::create_directories(path);
          break;
      }
    }
  }

  // The listing or map of `file` (a sample of the row) decoded alone, in a folder of its own.
  std::string Alone(const std::vector<Step>& setup, const std::string& file,
                    const std::string& extension) {
    fs::path folder = root_ / "alone";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const Step& step : setup) {
      if (step.kind == Step::kSample && step.name == file) {
        fs::copy_file(kSamples + step.what, folder / file);
      }
    }
    WriteWholeFile(root_ / "alone-input", "");
    terravex::testkit::ProgramRun run;
    run.program = TERRAVEX_BINARY;
    run.arguments = {"-q", file};
    run.folder = folder;
    run.input = root_ / "alone-input";
    run.output = root_ / "alone-output";
    run.errors = root_ / "alone-errors";
    EXPECT_EQ(terravex::testkit::RunProgram(run), 0) << file;
    return DatesMasked(ReadWholeFile(folder / (BaseName(file) + extension)));
  }

  void Check(const Row& row) {
    SCOPED_TRACE(row.what);
    Prepare(row.setup);
    Outcome out = row.arguments.empty() && row.output_to.empty()
                      ? Run(row.answers)
                      : RunWithOutputTo(row.answers, row.arguments,
                                        row.output_to.empty() ? "../out" : row.output_to);
    EXPECT_EQ(out.status, row.status);
    EXPECT_EQ(out.errors, row.errors);
    for (const Expect& expect : row.files) {
      fs::path path = work_ / expect.name;
      switch (expect.kind) {
        case Expect::kAsBefore:
          EXPECT_EQ(ReadWholeFile(path), kOldBytes) << expect.name;
          break;
        case Expect::kAbsent:
          EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << expect.name;
          break;
        case Expect::kListingOf:
          EXPECT_TRUE(DatesMasked(ReadWholeFile(path)) == Alone(row.setup, expect.file, ".cod"))
              << expect.name;
          break;
        case Expect::kMapOf:
          EXPECT_EQ(DatesMasked(ReadWholeFile(path)), Alone(row.setup, expect.file, ".map"))
              << expect.name;
          break;
      }
    }
    if (row.listings_on_output) {
      std::string listings;
      for (const std::string& file : *row.listings_on_output) {
        if (!listings.empty()) listings += "\r\n";
        listings += Alone(row.setup, file, ".cod");
      }
      EXPECT_TRUE(DatesMasked(out.console) == listings) << out.console.substr(0, 400);
    }
  }
};

class OutputSafetyRowTest : public OutputSafetyTest, public ::testing::WithParamInterface<Row> {};

TEST_P(OutputSafetyRowTest, NoFileIsLostOrMixed) {
  const Row& row = GetParam();
  if (!row.posix_only.empty() && kOnWindows) GTEST_SKIP() << row.posix_only;
  Check(row);
}

using S = Step;
using E = Expect;

// The rows whose fault showed on the command line's own outputs and values.
const Row kRows[] = {
    {"a listing hard-linked to another FILE of the batch",
     {{S::kSample, "a.scn", "lake.scn"},
      {S::kSample, "b.scn", "lake.scn"},
      {S::kHardLink, "a.cod", "b.scn"}},
     {"-q", "a.scn", "b.scn"},
     "",
     "",
     1,
     "terravex: a.scn: Cannot create a.cod: it leads to the scenery file b.scn\n",
     {{E::kAbsent, "a.map", ""}, {E::kListingOf, "b.cod", "b.scn"}, {E::kMapOf, "b.map", "b.scn"}},
     std::vector<std::string>{}},
    {"a listing hard-linked to another FILE of a batch decoded two at a time",
     {{S::kSample, "a.scn", "lake.scn"},
      {S::kSample, "b.scn", "lake.scn"},
      {S::kHardLink, "a.cod", "b.scn"}},
     {"-j", "2", "-q", "a.scn", "b.scn"},
     "",
     "",
     1,
     "terravex: a.scn: Cannot create a.cod: it leads to the scenery file b.scn\n",
     {{E::kAbsent, "a.map", ""}, {E::kListingOf, "b.cod", "b.scn"}, {E::kMapOf, "b.map", "b.scn"}},
     std::vector<std::string>{}},
    {"two FILEs of one file through a linked folder, decoded at once",
     {{S::kSample, "d/x.scn", "lake.scn"}, {S::kSymbolicLink, "l", "d"}},
     {"-j", "2", "l/x.scn", "d/x.scn"},
     "",
     "",
     1,
     "terravex: l/x.scn: Cannot create l/x.cod: it leads to d/x.cod\n"
     "terravex: d/x.scn: Cannot create d/x.cod: it leads to l/x.cod\n",
     {{E::kAbsent, "d/x.cod", ""}, {E::kAbsent, "d/x.map", ""}},
     std::vector<std::string>{},
     terravex::testkit::kNoSymbolicLinks},
    {"a map linked by name to another FILE of the batch",
     {{S::kSample, "a.scn", "lake.scn"},
      {S::kSample, "b.scn", "lake.scn"},
      {S::kSymbolicLink, "a.map", "b.scn"}},
     {"-q", "a.scn", "b.scn"},
     "",
     "",
     1,
     "terravex: a.scn: Cannot create a.map: it leads to the scenery file b.scn\n",
     {{E::kAbsent, "a.cod", ""}, {E::kListingOf, "b.cod", "b.scn"}},
     std::vector<std::string>{},
     terravex::testkit::kNoSymbolicLinks},
    {"two FILEs of one name under -o",
     {{S::kSample, "a/area.scn", "lake.scn"},
      {S::kSample, "b/area.scn", "lake.scn"},
      {S::kFolder, "out", ""}},
     {"-o", "out", "a/area.scn", "b/area.scn"},
     "",
     "",
     2,
     "terravex: a/area.scn and b/area.scn would both be listed in " + InFolder("out", "area.cod") +
         "; --parents keeps their folders apart\n" + kHint,
     {{E::kAbsent, "out/area.cod", ""}, {E::kAbsent, "out/area.map", ""}},
     std::vector<std::string>{}},
    {"two FILEs of one base name",
     {{S::kSample, "x.scn", "lake.scn"},
      {S::kSample, "x.sc1", "valley.sc1"},
      {S::kOld, "x.cod", ""}},
     {"x.scn", "x.sc1"},
     "",
     "",
     2,
     "terravex: x.scn and x.sc1 would both be listed in x.cod\n" + kHint,
     {{E::kAsBefore, "x.cod", ""}, {E::kAbsent, "x.map", ""}},
     std::vector<std::string>{}},
    {"a start of 0",
     {{S::kSample, "lake.scn", "lake.scn"}, {S::kOld, "lake.cod", ""}, {S::kOld, "lake.map", ""}},
     {"-s", "0", "lake.scn"},
     "",
     "",
     2,
     "terravex: --start '0' is out of range (a position from 1 to 2147483647)\n" + kHint,
     {{E::kAsBefore, "lake.cod", ""}, {E::kAsBefore, "lake.map", ""}},
     std::vector<std::string>{}},
    {"a start below 0",
     {{S::kSample, "lake.scn", "lake.scn"}, {S::kOld, "lake.cod", ""}},
     {"-s", "-5", "lake.scn"},
     "",
     "",
     2,
     "terravex: --start '-5' is out of range (a position from 1 to 2147483647)\n" + kHint,
     {{E::kAsBefore, "lake.cod", ""}},
     std::vector<std::string>{}},
    {"a start beyond the 32-bit positions",
     {{S::kSample, "lake.scn", "lake.scn"},
      {S::kSample, "valley.sc1", "valley.sc1"},
      {S::kOld, "lake.cod", ""},
      {S::kOld, "valley.cod", ""}},
     {"-s", "3e9", "lake.scn", "valley.sc1"},
     "",
     "",
     2,
     "terravex: --start '3e9' is out of range (a position from 1 to 2147483647)\n" + kHint,
     {{E::kAsBefore, "lake.cod", ""}, {E::kAsBefore, "valley.cod", ""}},
     std::vector<std::string>{}},
    {"the listing on standard output and the SVG map into the same file",
     {{S::kSample, "lake.scn", "lake.scn"}},
     {"-c", "-q", "--map=x.svg", "lake.scn"},
     "",
     "x.svg",
     1,
     "terravex: lake.scn: " + HeldByStandardOutput("x.svg") + "\n",
     {{E::kAbsent, "lake.cod", ""}},
     std::vector<std::string>{}},
    {"the SVG map named as standard output",
     {{S::kSample, "lake.scn", "lake.scn"}},
     {"-c", "-q", "--map=/dev/stdout", "lake.scn"},
     "",
     "",
     1,
     "terravex: lake.scn: Cannot create /dev/stdout: it leads to standard output\n",
     {},
     std::vector<std::string>{},
     "Windows has no /dev/stdout"},
    {"the dialogue's screen redirected into its listing",
     {{S::kSample, "lake.scn", "lake.scn"}, {S::kOld, "lake.map", ""}},
     {},
     "SCN\nlake\n1\n99999\n",
     "lake.cod",
     1,
     HeldByStandardOutput("lake.cod") + "\n",
     {{E::kAsBefore, "lake.map", ""}},
     std::nullopt},
    {"a failed run leaves no SVG map it created",
     {{S::kSample, "lake.scn", "lake.scn"}, {S::kFolder, "lake.cod", ""}},
     {"--map=new.svg", "lake.scn"},
     "",
     "",
     1,
     "terravex: lake.scn: Cannot create lake.cod: " + terravex::testkit::FolderAsFileText() + "\n",
     {{E::kAbsent, "new.svg", ""}, {E::kAbsent, "lake.map", ""}},
     std::vector<std::string>{}},
    {"a failed run keeps an SVG map that was there",
     {{S::kSample, "lake.scn", "lake.scn"}, {S::kFolder, "lake.cod", ""}, {S::kOld, "old.svg", ""}},
     {"--map=old.svg", "lake.scn"},
     "",
     "",
     1,
     "terravex: lake.scn: Cannot create lake.cod: " + terravex::testkit::FolderAsFileText() + "\n",
     {{E::kAsBefore, "old.svg", ""}},
     std::vector<std::string>{}},
    {"several listings on standard output",
     {{S::kSample, "lake.scn", "lake.scn"}, {S::kSample, "valley.sc1", "valley.sc1"}},
     {"-qc", "lake.scn", "valley.sc1"},
     "",
     "",
     0,
     "",
     {{E::kAbsent, "lake.cod", ""}, {E::kAbsent, "valley.cod", ""}},
     std::vector<std::string>{"lake.scn", "valley.sc1"}},
    {"-c with an output folder",
     {{S::kSample, "lake.scn", "lake.scn"}},
     {"-c", "-o", "nosuchdir", "lake.scn"},
     "",
     "",
     2,
     "terravex: --stdout cannot be used with --output: the listing goes to standard output, and "
     "no map\n" +
         kHint,
     {{E::kAbsent, "lake.cod", ""}},
     std::vector<std::string>{}},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutputSafetyRowTest, ::testing::ValuesIn(kRows));

TEST_F(OutputSafetyTest, ParentsKeepsTheFoldersOfFilesOfOneNameApart) {
  fs::create_directories(work_ / "a");
  fs::create_directories(work_ / "b" / "north");
  AddScenery("a/area.scn", ReadWholeFile(kSamples + "lake.scn"));
  AddScenery("b/north/area.scn", ReadWholeFile(kSamples + "lake.scn"));
  fs::create_directory(work_ / "out");
  Outcome out = RunArguments({"-q", "-o", "out", "--parents", "a/area.scn", "b/north/area.scn"});
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_EQ(out.errors, "");
  // The folders below out/ are made; each header names its FILE as given.
  for (std::string base : {"a/area", "b/north/area"}) {
    std::string named = "Decode for " + base + " ";
    std::string listing = ReadWholeFile(work_ / "out" / (base + ".cod"));
    EXPECT_NE(listing.find(named), std::string::npos) << named;
    EXPECT_TRUE(fs::exists(work_ / "out" / (base + ".map")));
  }
  EXPECT_FALSE(fs::exists(work_ / "out" / "area.cod"));
}

TEST_F(OutputSafetyTest, StandardOutputAppendedToAnotherFileOfTheBatchIsRefused) {
  AddScenery("a.scn", ReadWholeFile(kSamples + "lake.scn"));
  AddScenery("b.scn", ReadWholeFile(kSamples + "lake.scn"));
  // As "terravex -qc a.scn b.scn >> b.scn": no listing may grow b.scn.
  Outcome out = RunArguments({"-qc", "a.scn", "b.scn"}, "b.scn");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors,
            "terravex: a.scn: Cannot create standard output: it leads to the scenery file b.scn\n"
            "terravex: b.scn: Cannot create standard output: it leads to the scenery file\n");
}

TEST_F(OutputSafetyTest, AFileTooLongForAWholeDecodeIsRefusedBeforeItsOutputsAreTouched) {
  // Sparse: 5 GiB of holes. Not stamped, as the others are: that would read it whole.
  fs::path big = work_ / "big.scn";
  WriteWholeFile(big, "");
  fs::resize_file(big, std::uintmax_t{5} << 30);
  WriteWholeFile(work_ / "big.map", kOldBytes);
  Outcome out = RunArguments({"big.scn"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors,
            "terravex: big.scn: the file is 5368709120 bytes long, beyond the last position "
            "2147483647; give a stop with -e to decode a part\n");
  EXPECT_FALSE(fs::exists(work_ / "big.cod"));
  EXPECT_EQ(ReadWholeFile(work_ / "big.map"), kOldBytes);
  EXPECT_EQ(fs::file_size(big), std::uintmax_t{5} << 30);
}

TEST_F(OutputSafetyTest, AReaderThatClosesThePipeEndsTheRunQuietly) {
  AddScenery("long.scn", std::string(200'000, '\x04'));
  Outcome out = RunArgumentsWithOutputClosedAfterFirstByte({"-c", "long.scn", "long.scn"});
  // A shell shows a run ended by SIGPIPE as 128 + 13, as it does for cat.
  EXPECT_EQ(out.status, kOnWindows ? 1 : 141);
  EXPECT_EQ(out.errors, "");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"long.scn"});
}

#ifdef _WIN32

// A run whose standard output is a pipe that the test reads only when it chooses: until then the
// run waits in a write once the pipe is full, holding its outputs.
class HeldRun {
 public:
  HeldRun(const fs::path& folder, const fs::path& input,
          const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE writer = INVALID_HANDLE_VALUE;
    if (!::CreatePipe(&output_, &writer, &inherit, 0)) throw std::runtime_error("no pipe");
    ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    HANDLE in = ::CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    fs::path errors = folder.parent_path() / "held-errors";
    HANDLE err = ::CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = writer;
    start.hStdError = err;
    fs::path program = TERRAVEX_BINARY;
    std::wstring command = terravex::testkit::WindowsCommandLine(program, arguments);
    if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                          nullptr, folder.c_str(), &start, &process_)) {
      process_.hProcess = nullptr;
    }
    for (HANDLE handle : {writer, in, err}) ::CloseHandle(handle);
    if (process_.hProcess != nullptr) ::CloseHandle(process_.hThread);
  }
  ~HeldRun() {
    ::CloseHandle(output_);
    if (process_.hProcess == nullptr) return;
    if (!waited_) ::TerminateProcess(process_.hProcess, 255);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    ::CloseHandle(process_.hProcess);
  }

  // Reads what the run shows until `text` has come; false at the end of its output.
  bool ReadUntil(const std::string& text) {
    while (shown_.find(text) == std::string::npos) {
      char buffer[4096];
      DWORD got = 0;
      if (!::ReadFile(output_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
      shown_.append(buffer, got);
    }
    return true;
  }
  // Reads the rest and waits for the end: the exit status.
  int Finish() {
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    if (process_.hProcess == nullptr) return -1;
    ::WaitForSingleObject(process_.hProcess, terravex::testkit::kRunSeconds * 1000);
    waited_ = true;
    DWORD code = 0;
    return ::GetExitCodeProcess(process_.hProcess, &code) ? static_cast<int>(code) : -1;
  }

 private:
  HANDLE output_ = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION process_{};
  std::string shown_;
  bool waited_ = false;
};

#else

class HeldRun {
 public:
  HeldRun(const fs::path& folder, const fs::path& input,
          const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      int in = ::open(input.c_str(), O_RDONLY);
      ::dup2(in, STDIN_FILENO);
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      std::vector<char*> argv{const_cast<char*>(TERRAVEX_BINARY)};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(TERRAVEX_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(ends[1]);
    output_ = ends[0];
  }
  ~HeldRun() {
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Reads what the run shows until `text` has come; false at the end of its output.
  bool ReadUntil(const std::string& text) {
    while (shown_.find(text) == std::string::npos) {
      char buffer[4096];
      ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) return false;
      shown_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  void Signal(int number) { ::kill(pid_, number); }
  // Reads the rest and waits for the end: the exit status, -1 for an end by a signal.
  int Finish() {
    char buffer[65536];
    while (::read(output_, buffer, sizeof buffer) > 0) {
    }
    ::waitpid(pid_, &status_, 0);
    waited_ = true;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  // The signal that ended the run, 0 for none.
  int ending_signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string shown_;
  bool waited_ = false;
  int status_ = 0;
};

#endif

// The dialogue's answers for a decode of the whole of c.scn, whose progress lines far outgrow
// the pipe.
const std::string kLongDecode = "SCN\nc\n1\n99999999\n";

TEST_F(OutputSafetyTest, ASecondRunRefusesAnOutputTheFirstIsWriting) {
  AddScenery("c.scn", std::string(300'000, '\x04'));
  WriteWholeFile(root_ / "answers-held", kLongDecode);
  HeldRun first(work_, root_ / "answers-held", {});
  // The first progress line comes after the outputs were opened and held.
  ASSERT_TRUE(first.ReadUntil("P = "));
  Outcome second = RunArguments({"-q", "-e", "1000", "c.scn"});
  EXPECT_EQ(second.status, 1);
  // Windows refuses a second writer of an open file by its sharing mode, before any lock.
  EXPECT_EQ(second.errors,
            kOnWindows ? "terravex: c.scn: Cannot create c.cod: " + SharingViolationText() + "\n"
                       : "terravex: c.scn: c.cod is being written by another run\n");
  EXPECT_EQ(first.Finish(), 0);
  // The first run's listing is whole, as a run alone writes it.
  std::string listing = DatesMasked(ReadWholeFile(work_ / "c.cod"));
  ASSERT_EQ(RunArguments({"-q", "c.scn"}).status, 0);
  EXPECT_TRUE(listing == DatesMasked(ReadWholeFile(work_ / "c.cod")));
  EXPECT_EQ(listing.find('\0'), std::string::npos);
}

TEST_F(OutputSafetyTest, RebuildAndPatchRefuseTheListingADecodeIsWriting) {
  AddScenery("c.scn", std::string(300'000, '\x04'));
  AddScenery("lake.scn", ReadWholeFile(kSamples + "lake.scn"));
  ASSERT_EQ(RunArguments({"-q", "--format=jsonl", "lake.scn"}).status, 0);
  WriteWholeFile(root_ / "answers-held", kLongDecode);
  HeldRun first(work_, root_ / "answers-held", {});
  ASSERT_TRUE(first.ReadUntil("P = "));
  // As OUT, and as the listing read: never replaced or read half written.
  Outcome rebuilt = RunArguments({"--rebuild", "lake.jsonl", "c.cod"});
  EXPECT_EQ(rebuilt.status, 1);
  EXPECT_EQ(rebuilt.errors, "terravex: c.cod is being written by another run\n");
  Outcome patched = RunArguments({"--patch", "c.scn", "c.cod", "c2.scn"});
  EXPECT_EQ(patched.status, 1);
  EXPECT_EQ(patched.errors, "terravex: c.cod is being written by another run\n");
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_FALSE(fs::exists(work_ / "c2.scn"));
  std::string listing = DatesMasked(ReadWholeFile(work_ / "c.cod"));
  ASSERT_EQ(RunArguments({"-q", "c.scn"}).status, 0);
  EXPECT_TRUE(listing == DatesMasked(ReadWholeFile(work_ / "c.cod")));
}

TEST_F(OutputSafetyTest, ANewOutHeldByAnotherRunIsRefusedAndLeftAbsentWhenWithdrawn) {
  AddScenery("lake.scn", ReadWholeFile(kSamples + "lake.scn"));
  ASSERT_EQ(RunArguments({"-q", "--format=jsonl", "lake.scn"}).status, 0);
  ASSERT_EQ(RunArguments({"-q", "lake.scn"}).status, 0);
  fs::remove(work_ / "lake.map");
  const std::vector<std::string> before = FolderNames();
  // The replacement a first run holds while it writes an OUT that was not there.
  SystemFileSystem file_system;
  auto first = file_system.CreateReplacement(terravex::testkit::Utf8Name(work_ / "out.scn"));
  const std::vector<std::vector<std::string>> seconds = {
      {"--patch", "lake.scn", "lake.cod", "out.scn"},
      {"--rebuild", "lake.jsonl", "out.scn"},
      {"--set", "1:from=2", "lake.scn", "out.scn"},
  };
  for (const std::vector<std::string>& second : seconds) {
    SCOPED_TRACE(second.front());
    Outcome out = RunArguments(second);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.errors, "terravex: out.scn is being written by another run\n");
  }
  // Withdrawn, the first leaves neither OUT nor its temporary behind.
  first.reset();
  EXPECT_EQ(FolderNames(), before);
  EXPECT_EQ(RunArguments({"-q", "--rebuild", "lake.jsonl", "out.scn"}).status, 0);
  EXPECT_EQ(ReadWholeFile(work_ / "out.scn"), ReadWholeFile(kSamples + "lake.scn"));
}

#ifndef _WIN32

// Waits until a temporary file of OUT's pattern holds bytes; false after half a minute.
bool TemporaryHasBytes(const fs::path& folder, const std::string& out) {
  for (int wait = 0; wait < 3000; ++wait) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("." + out + ".terravex-") && fs::file_size(entry.path()) > 0) {
        return true;
      }
    }
    ::usleep(10'000);
  }
  return false;
}

TEST_F(OutputSafetyTest, AStopSignalWhileOutIsWrittenRemovesItsTemporaryFile) {
  // Sparse, and not stamped (that would read it whole): a patch copies its 2 GB, time enough
  // for a signal; its listing is that of its first bytes.
  WriteWholeFile(work_ / "long.scn", "");
  fs::resize_file(work_ / "long.scn", std::uintmax_t{2'000'000'000});
  ASSERT_EQ(RunArguments({"-q", "-e", "20", "long.scn"}).status, 0);
  fs::remove(work_ / "long.map");
  WriteWholeFile(work_ / "out.scn", kOldBytes);
  WriteWholeFile(root_ / "nothing", "");
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    HeldRun run(work_, root_ / "nothing", {"--patch", "long.scn", "long.cod", "out.scn"});
    ASSERT_TRUE(TemporaryHasBytes(work_, "out.scn"));
    run.Signal(number);
    EXPECT_EQ(run.Finish(), -1);
    EXPECT_EQ(run.ending_signal(), number);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"long.cod", "long.scn", "out.scn"}));
    EXPECT_EQ(ReadWholeFile(work_ / "out.scn"), kOldBytes);
  }
}

TEST_F(OutputSafetyTest, AReplacementRemovesOnlyTheStaleTemporariesOfItsOwnOut) {
  AddScenery("lake.scn", ReadWholeFile(kSamples + "lake.scn"));
  ASSERT_EQ(RunArguments({"-q", "--format=jsonl", "lake.scn"}).status, 0);
  fs::remove(work_ / "lake.map");
  // Left by runs that were killed, by a run still writing, and names of other patterns.
  const std::vector<std::string> kept = {".out.scn.terravex-Held01", ".out.scn.terravex-TooLong1",
                                         ".other.scn.terravex-Ab12Cd", ".out.scn.XXab12"};
  for (const std::string& name : kept) WriteWholeFile(work_ / name, kOldBytes);
  WriteWholeFile(work_ / ".out.scn.terravex-Ab12Cd", kOldBytes);
  WriteWholeFile(work_ / ".out.scn.terravex-zz0099", kOldBytes);
  int held = ::open((work_ / ".out.scn.terravex-Held01").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  Outcome out = RunArguments({"-q", "--rebuild", "lake.jsonl", "out.scn"});
  ::close(held);
  EXPECT_EQ(out.status, 0) << out.errors;
  std::vector<std::string> names = {"lake.jsonl", "lake.scn", "out.scn"};
  names.insert(names.end(), kept.begin(), kept.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(FolderNames(), names);
  EXPECT_EQ(ReadWholeFile(work_ / "out.scn"), ReadWholeFile(kSamples + "lake.scn"));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The sanitizers reserve more address space than the limit leaves.
TEST_F(OutputSafetyTest, AThreadThatCannotStartEndsTheBatchBeforeAnyFileIsWritten) {
  std::vector<std::string> arguments = {"-q", "-j", "40"};
  for (int file = 0; file < 40; ++file) {
    std::string name = "f" + std::to_string(file) + ".scn";
    AddScenery(name, ReadWholeFile(kSamples + "lake.scn"));
    arguments.push_back(name);
  }
  std::vector<std::string> before = FolderNames();
  // Room for the program, not for forty threads' stacks.
  Outcome out = RunArgumentsWithInput(arguments, "", "ulimit -s 8192; ulimit -v 150000; ");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors,
            "terravex: Cannot start a thread for the batch: Resource temporarily unavailable\n");
  EXPECT_EQ(FolderNames(), before);
}
#endif

TEST_F(OutputSafetyTest, ASignalBeforeTheDecodeLeavesEveryFileAsItWas) {
  AddScenery("lake.scn", ReadWholeFile(kSamples + "lake.scn"));
  WriteWholeFile(work_ / "lake.cod", kOldBytes);
  WriteWholeFile(work_ / "lake.map", kOldBytes);
  // The answers come through a pipe that stays open: the dialogue waits at the start question.
  fs::path typed = root_ / "typed";
  ASSERT_EQ(::mkfifo(typed.c_str(), 0600), 0);
  HeldRun run(work_, typed, {});
  int keys = ::open(typed.c_str(), O_WRONLY);
  ASSERT_GE(keys, 0);
  const std::string answers = "SCN\nlake\n";
  ASSERT_EQ(::write(keys, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  ASSERT_TRUE(run.ReadUntil("Start Decoding"));
  run.Signal(SIGINT);
  // Were the signal only marked, the run would now read the end of its input and fail.
  ::close(keys);
  EXPECT_EQ(run.Finish(), -1);
  EXPECT_EQ(run.ending_signal(), SIGINT);
  EXPECT_EQ(ReadWholeFile(work_ / "lake.cod"), kOldBytes);
  EXPECT_EQ(ReadWholeFile(work_ / "lake.map"), kOldBytes);
}

TEST_F(OutputSafetyTest, ASignalEndsTheDecodeAtARecordWithBothHeadersOnDisk) {
  AddScenery("c.scn", std::string(300'000, '\x04'));
  ASSERT_EQ(RunArguments({"-q", "c.scn"}).status, 0);
  const std::string whole = DatesMasked(ReadWholeFile(work_ / "c.cod"));
  WriteWholeFile(root_ / "answers-held", kLongDecode);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    HeldRun run(work_, root_ / "answers-held", {});
    ASSERT_TRUE(run.ReadUntil("P = "));
    run.Signal(number);
    EXPECT_EQ(run.Finish(), -1);
    EXPECT_EQ(run.ending_signal(), number);
    std::string map = ReadWholeFile(work_ / "c.map");
    EXPECT_NE(map.find("Map for c"), std::string::npos) << map;
    EXPECT_TRUE(EndsWith(map, "Length of File  300000 \r\n"));
    // The listing is the whole one cut after a record (each 04 is one, listed as "04 "): its
    // buffer reached the file.
    std::string listing = DatesMasked(ReadWholeFile(work_ / "c.cod"));
    ASSERT_GT(listing.size(), 1000u);
    ASSERT_LT(listing.size(), whole.size());
    EXPECT_EQ(whole.compare(0, listing.size(), listing), 0);
    EXPECT_TRUE(EndsWith(listing, "04 "));
  }
}

// A signal during a comparison ends it before it writes: a map it created is removed, one that
// was there keeps what it held.
TEST_F(OutputSafetyTest, ASignalDuringAComparisonRemovesTheMapItCreated) {
  // Millions of one-byte records: the walks take long enough for the signal.
  std::string old_bytes(4'000'000, '\x04');
  std::string new_bytes = old_bytes;
  new_bytes[2'000'000] = '\x05';
  AddScenery("old.scn", old_bytes);
  AddScenery("new.scn", new_bytes);
  WriteWholeFile(root_ / "nothing", "");
  struct Case {
    int number;
    bool map_was_there;
  };
  for (const Case& c :
       {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, true}}) {
    SCOPED_TRACE(testing::Message() << c.number << (c.map_was_there ? " over a map" : ""));
    if (c.map_was_there) WriteWholeFile(work_ / "d.svg", kOldBytes);
    HeldRun run(work_, root_ / "nothing", {"--diff", "--map=d.svg", "old.scn", "new.scn"});
    // The map is opened (a new one created empty) before the walks begin.
    for (int wait = 0; wait < 1000 && !fs::exists(work_ / "d.svg"); ++wait) ::usleep(10'000);
    ASSERT_TRUE(fs::exists(work_ / "d.svg"));
    run.Signal(c.number);
    EXPECT_EQ(run.Finish(), -1);
    EXPECT_EQ(run.ending_signal(), c.number);
    if (c.map_was_there) {
      EXPECT_EQ(ReadWholeFile(work_ / "d.svg"), kOldBytes);
    } else {
      EXPECT_EQ(FolderNames(), (std::vector<std::string>{"new.scn", "old.scn"}));
    }
  }
}

#endif

}  // namespace
