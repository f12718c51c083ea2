// Every mode that writes a file against the ways its output could lose or mix a user's files:
// an output that is an input by hard link, symbolic link or linked folder, standard output's or
// standard input's file, a file another run is writing, a device, a pipe, a folder, a hard-linked
// or linked OUT, a full standard output, a full disk, a read-only folder. Each cell sets up a
// folder, runs the built tool once, checks its status and message, and then every file in the
// folder byte for byte: the files the cell names hold what it says, every other is as it was,
// and nothing else (no temporary file) is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#else
#include <windows.h>
#endif

#include "support/run_program.h"
#include "support/scripted_run.h"
#include "support/symbolic_links.h"
#include "support/system_texts.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::kOnWindows;
using terravex::testkit::ReadWholeFile;
using terravex::testkit::WriteWholeFile;

const std::string kSamples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
const std::string kOldBytes = "what the user kept here\n";
constexpr const char* kFixedSeconds = "1700000000";
constexpr const char* kPosixOnly = "a POSIX file kind or descriptor";

#ifdef _WIN32
constexpr bool kRoot = false;
#else
const bool kRoot = ::geteuid() == 0;
#endif

// The tool's outputs made once, in a folder of their own, for the cells to start from.
struct Made {
  std::string listing;      // lake.cod, as `terravex -q lake.scn` writes it
  std::string json;         // lake.jsonl of the whole file
  std::string part_json;    // lake.jsonl of -s 1000 -e 1200
  std::string device_json;  // lake.jsonl whose file object names /dev/tty
};

// One step of a cell's setup in the work folder.
struct Step {
  enum Kind {
    kSample,        // `what`: a sample's name
    kMade,          // `what`: "listing", "json" or "part_json"
    kOld,           // the user's own bytes
    kOldPrivate,    // the same, mode 0600
    kOldReadOnly,   // the same, read-only (no write bits; Windows's read-only attribute)
    kHardLink,      // `what`: its target
    kSymbolicLink,  // `what`: its target
    kFolder,
    kReadOnlyFolder,
    kFifo,
    kDevice,      // a character device like /dev/full (root only)
    kHeld,        // the test holds `name` as a run writing it does
    kHeldShared,  // the test holds `name` as a run reading it does
    kText,        // `what`: the file's bytes (the dialogue's answers)
  } kind;
  std::string name;
  std::string what = "";
};

// What a file must be after the run; every file the cell does not name must be as before.
struct Expect {
  enum Kind {
    kAbsent,
    kSample,    // `what`: a sample's bytes
    kMade,      // `what`: as in Step
    kAlone,     // `what`: the FILE (of lake.scn's bytes) decoded alone with `options` gives this
                // file of the same name (dates masked)
    kAloneCut,  // the same, cut after `size` bytes
    kPrivate,   // `what`: a sample's bytes, mode 0600
    kReadOnly,  // `what`: a sample's bytes, still read-only
    kLinkTo,    // `what`: still a link to this target
  } kind;
  std::string name;
  std::string what = "";
  std::vector<std::string> options = {"-q"};
  std::size_t size = 0;
};

struct Cell {
  std::string mode;  // the column: decode, -j, -c, --map, --html, jsonl, --rebuild, --patch, -
  std::string row;   // the way the output could go wrong
  std::vector<Step> setup = {};
  std::vector<std::string> arguments = {};
  int status = 0;
  std::string errors = "";
  std::vector<Expect> changed = {};  // every other file is as it was
  std::string input = "";            // a work file on standard input; empty: an empty file
  std::string output = "";           // a work file (or /dev/full) standard output goes to
  bool appended = false;             // standard output appended to `output`, as by >>
  std::string shell_setup = "";
  const char* posix_only = "";  // not empty: why the cell cannot be set up on Windows
  bool not_as_root = false;     // root writes into a read-only folder
  bool root_only = false;       // only root makes a device
  // Not empty: standard error is appended to this work file (or /dev/full), as by 2>>, and
  // `errors` is not asked: what lands there is the file's expectation.
  std::string errors_to = "";
};

void PrintTo(const Cell& cell, std::ostream* out) {
  *out << cell.mode << " / " << cell.row;
}

// The date and time of a header, "dd-dd-dddd" and "dd:dd:dd", each digit masked.
std::string DatesMasked(std::string text) {
  const auto fits = [&](std::size_t at, const char* shape) {
    for (std::size_t k = 0; shape[k] != '\0'; ++k) {
      const char c = at + k < text.size() ? text[at + k] : '\0';
      if (shape[k] == 'd' ? (c < '0' || c > '9') : c != shape[k]) return false;
    }
    return true;
  };
  for (std::size_t at = 0; at + 10 < text.size(); ++at) {
    if (fits(at, "dd-dd-dddd")) text.replace(at, 10, "mm-dd-yyyy");
    if (fits(at, "dd:dd:dd")) text.replace(at, 8, "hh:mm:ss");
  }
  return text;
}

// A file as the check compares it: its kind, its bytes or link target, its mode bits.
struct Snapshot {
  std::string kind;
  std::string content;
  int mode = 0;
  bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(const fs::path& path) {
  fs::file_status link = fs::symlink_status(path);
  Snapshot shot;
  if (fs::is_symlink(link)) return {"link", fs::read_symlink(path).string(), 0};
  shot.mode = static_cast<int>(link.permissions() & fs::perms::mask);
  if (fs::is_regular_file(link)) return {"file", ReadWholeFile(path), shot.mode};
  if (fs::is_directory(link)) return {"folder", "", shot.mode};
  return {"special", "", shot.mode};
}

// Every entry below `folder` by its path relative to it; a linked folder is not entered.
std::map<std::string, Snapshot> FolderSnapshot(const fs::path& folder) {
  std::map<std::string, Snapshot> shots;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    shots[it->path().lexically_relative(folder).generic_string()] = SnapshotOf(it->path());
  }
  return shots;
}

class OutputMatrixTest : public terravex::testkit::ScriptedRunTest {
 protected:
  OutputMatrixTest() : ScriptedRunTest(TERRAVEX_BINARY) {}

  static void SetUpTestSuite() {
    // One clock for every run: a page packs its listing, header and all, where no date is masked.
#ifdef _WIN32
    ::_putenv_s("SOURCE_DATE_EPOCH", kFixedSeconds);
#else
    ::setenv("SOURCE_DATE_EPOCH", kFixedSeconds, 1);
#endif
    fs::path folder =
        fs::temp_directory_path() / ("terravex-matrix-made-" + std::to_string(
#ifdef _WIN32
                                                                   ::GetCurrentProcessId()
#else
                                                                   ::getpid()
#endif
                                                                       ));
    fs::remove_all(folder);
    fs::create_directories(folder / "part");
    fs::copy_file(kSamples + "lake.scn", folder / "lake.scn");
    made_ = new Made;
    Tool(folder, {"-q", "lake.scn"});
    made_->listing = ReadWholeFile(folder / "lake.cod");
    Tool(folder, {"-q", "--format=jsonl", "lake.scn"});
    made_->json = ReadWholeFile(folder / "lake.jsonl");
    Tool(folder, {"-q", "--format=jsonl", "-s", "1000", "-e", "1200", "-o", "part", "lake.scn"});
    made_->part_json = ReadWholeFile(folder / "part" / "lake.jsonl");
    made_->device_json = made_->json;
    const std::string named = "\"file\":\"lake.scn\"";
    made_->device_json.replace(made_->device_json.find(named), named.size(),
                               "\"file\":\"/dev/tty\"");
    fs::remove_all(folder);
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }

  static int Tool(const fs::path& folder, const std::vector<std::string>& arguments) {
    WriteWholeFile(folder / "input", "");
    terravex::testkit::ProgramRun run;
    run.program = TERRAVEX_BINARY;
    run.arguments = arguments;
    run.folder = folder;
    run.input = folder / "input";
    run.output = folder / "output";
    run.errors = folder / "errors";
    int status = terravex::testkit::RunProgram(run);
    EXPECT_EQ(status, 0) << ReadWholeFile(folder / "errors");
    fs::remove(folder / "input");
    fs::remove(folder / "output");
    fs::remove(folder / "errors");
    return status;
  }

  static std::string MadeBytes(const std::string& what) {
    if (what == "listing") return made_->listing;
    if (what == "json") return made_->json;
    if (what == "part_json") return made_->part_json;
    if (what == "device_json") return made_->device_json;
    ADD_FAILURE() << "nothing made as " << what;
    return "";
  }

  void TearDown() override {
    ReleaseHeld();
    terravex::testkit::RemoveSymbolicLinks(work_, links_);
    // Windows removes no read-only file: each is made writable first.
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(work_, ignored)) {
      if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
      }
    }
    ScriptedRunTest::TearDown();
  }

  void Prepare(const std::vector<Step>& setup) {
    for (const Step& step : setup) {
      fs::path path = work_ / step.name;
      fs::create_directories(path.parent_path());
      switch (step.kind) {
        case Step::kSample:
          AddScenery(step.name, ReadWholeFile(kSamples + step.what));
          break;
        case Step::kMade:
          WriteWholeFile(path, MadeBytes(step.what));
          break;
        case Step::kOld:
          WriteWholeFile(path, kOldBytes);
          break;
        case Step::kText:
          WriteWholeFile(path, step.what);
          break;
        case Step::kOldPrivate:
          WriteWholeFile(path, kOldBytes);
          fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
          break;
        case Step::kOldReadOnly:
          WriteWholeFile(path, kOldBytes);
          fs::permissions(path, fs::perms::owner_read);
          break;
        case Step::kHardLink:
          fs::create_hard_link(work_ / step.what, path);
          break;
        case Step::kSymbolicLink:
          if (!terravex::testkit::MakeSymbolicLink(step.what, path)) {
            GTEST_SKIP() << "this system makes no symbolic links";
          }
          links_.push_back(step.name);
          break;
        case Step::kFolder:
          fs::create_directories(path);
          break;
        case Step::kReadOnlyFolder:
          fs::create_directories(path);
          fs::permissions(path,
                          fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                          fs::perm_options::remove);
          break;
#ifndef _WIN32
        case Step::kFifo:
          ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
          break;
        case Step::kDevice:
          ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 7)), 0);
          break;
        case Step::kHeld:
        case Step::kHeldShared: {
          int fd = ::open(path.c_str(), O_RDONLY);
          ASSERT_GE(fd, 0) << step.name;
          ASSERT_EQ(::flock(fd, (step.kind == Step::kHeld ? LOCK_EX : LOCK_SH) | LOCK_NB), 0);
          held_.push_back(fd);
          break;
        }
#else
        case Step::kHeld:
        case Step::kHeldShared: {
          // Held as a run holds its files: locked, and open, so no unshared opening succeeds.
          HANDLE held = ::CreateFileW(path.wstring().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
          ASSERT_NE(held, INVALID_HANDLE_VALUE) << step.name;
          held_.push_back(held);
          OVERLAPPED from_the_start{};
          DWORD exclusive = step.kind == Step::kHeld ? LOCKFILE_EXCLUSIVE_LOCK : 0;
          ASSERT_TRUE(::LockFileEx(held, exclusive | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                                   MAXDWORD, &from_the_start));
          break;
        }
        case Step::kFifo:
        case Step::kDevice:
          FAIL() << "not on Windows";
#endif
      }
    }
  }

  void ReleaseHeld() {
#ifndef _WIN32
    for (int fd : held_) ::close(fd);
#else
    for (HANDLE held : held_) ::CloseHandle(held);
#endif
    held_.clear();
  }

  // The output `name` of the FILE `file` (lake.scn's bytes) decoded alone with `options` in a
  // folder of its own, dates masked.
  std::string Alone(const std::string& file, const std::vector<std::string>& options,
                    const std::string& name) {
    fs::path folder = root_ / "alone";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(kSamples + "lake.scn", folder / file);
    std::vector<std::string> arguments = options;
    arguments.push_back(file);
    Tool(folder, arguments);
    std::string bytes = ReadWholeFile(folder / name);
    fs::remove_all(folder);
    return DatesMasked(bytes);
  }

  void Check(const Cell& cell) {
    Prepare(cell.setup);
    if (HasFatalFailure() || IsSkipped()) return;
    std::map<std::string, Snapshot> before = FolderSnapshot(work_);
    terravex::testkit::ProgramRun run;
    run.program = TERRAVEX_BINARY;
    run.arguments = cell.arguments;
    run.folder = work_;
    WriteWholeFile(root_ / "empty", "");
    run.input = cell.input.empty() ? root_ / "empty" : work_ / cell.input;
    run.output = cell.output.empty()            ? root_ / "out"
                 : cell.output.starts_with("/") ? fs::path(cell.output)
                                                : work_ / cell.output;
    run.output_appended = cell.appended;
    run.errors = cell.errors_to.empty()            ? root_ / "err"
                 : cell.errors_to.starts_with("/") ? fs::path(cell.errors_to)
                                                   : work_ / cell.errors_to;
    run.errors_appended = !cell.errors_to.empty();
    run.shell_setup = cell.shell_setup;
    int status = terravex::testkit::RunProgram(run);
    ReleaseHeld();
    EXPECT_EQ(status, cell.status);
    if (cell.errors_to.empty()) {
      EXPECT_EQ(ReadWholeFile(root_ / "err"), cell.errors);
    }

    std::map<std::string, Snapshot> after = FolderSnapshot(work_);
    for (const Expect& expect : cell.changed) {
      SCOPED_TRACE(expect.name);
      // Asked of the system itself: a folder's listing under wine shows no link as one.
      if (expect.kind == Expect::kLinkTo) {
        EXPECT_EQ(terravex::testkit::SymbolicLinkTarget(work_ / expect.name), expect.what);
        continue;
      }
      auto found = after.find(expect.name);
      if (expect.kind == Expect::kAbsent) {
        EXPECT_TRUE(found == after.end());
        continue;
      }
      ASSERT_TRUE(found != after.end());
      const Snapshot& shot = found->second;
      switch (expect.kind) {
        case Expect::kSample:
          EXPECT_TRUE(shot.kind == "file" && shot.content == ReadWholeFile(kSamples + expect.what));
          break;
        case Expect::kMade:
          EXPECT_TRUE(shot.kind == "file" && shot.content == MadeBytes(expect.what));
          break;
        case Expect::kAlone:
          EXPECT_TRUE(DatesMasked(shot.content) == Alone(expect.what, expect.options, expect.name));
          break;
        case Expect::kAloneCut:
          EXPECT_EQ(shot.content.size(), expect.size);
          EXPECT_TRUE(DatesMasked(shot.content) ==
                      Alone(expect.what, expect.options, expect.name).substr(0, expect.size));
          break;
        case Expect::kPrivate:
          EXPECT_TRUE(shot.content == ReadWholeFile(kSamples + expect.what));
          EXPECT_EQ(shot.mode, 0600);
          break;
        case Expect::kReadOnly:
          EXPECT_TRUE(shot.content == ReadWholeFile(kSamples + expect.what));
          EXPECT_EQ(shot.mode & 0222, 0) << std::oct << shot.mode;
          EXPECT_NE(shot.mode & 0400, 0) << std::oct << shot.mode;
          break;
        case Expect::kLinkTo:
        case Expect::kAbsent:
          break;
      }
    }
    // Every other file is as it was, and nothing new is there.
    // The names are plain references: clang 14 does not let a lambda take a structured binding.
    for (const auto& entry : after) {
      const auto& name = entry.first;
      const auto& shot = entry.second;
      bool named = std::any_of(cell.changed.begin(), cell.changed.end(),
                               [&](const Expect& expect) { return expect.name == name; });
      if (named) continue;
      auto old = before.find(name);
      EXPECT_TRUE(old != before.end()) << "new: " << name;
      if (old != before.end()) {
        EXPECT_TRUE(old->second == shot) << "changed: " << name;
      }
    }
    for (const auto& entry : before) {
      const auto& name = entry.first;
      bool named = std::any_of(cell.changed.begin(), cell.changed.end(),
                               [&](const Expect& expect) { return expect.name == name; });
      EXPECT_TRUE(named || after.contains(name)) << "gone: " << name;
    }
  }

  static Made* made_;
  std::vector<std::string> links_;  // the links Prepare made, by their names in the work folder
#ifndef _WIN32
  std::vector<int> held_;
#else
  std::vector<HANDLE> held_;
#endif
};

Made* OutputMatrixTest::made_ = nullptr;

class OutputMatrixCellTest : public OutputMatrixTest, public ::testing::WithParamInterface<Cell> {};

TEST_P(OutputMatrixCellTest, HoldsItsStatusMessageAndFiles) {
  const Cell& cell = GetParam();
  if (kOnWindows && *cell.posix_only != '\0') GTEST_SKIP() << cell.posix_only;
  if (cell.not_as_root && kRoot) GTEST_SKIP() << "root writes into a read-only folder";
  if (cell.root_only && !kRoot) GTEST_SKIP() << "only root makes a device";
  Check(cell);
}

using S = Step;
using E = Expect;
const std::string kNoSpace = "No space left on device";
// The size "ulimit -f 8" allows, in the shell's blocks of 512 bytes.
constexpr std::size_t kFileSizeLimit = 8 * 512;

const Step kLake{S::kSample, "lake.scn", "lake.scn"};
const Step kJson{S::kMade, "lake.jsonl", "json"};
const Step kListing{S::kMade, "lake.cod", "listing"};
const E kRebuilt{E::kSample, "out.scn", "lake.scn"};
// The dialogue's answers: lake.scn decoded whole.
const Step kAnswers{S::kText, "answers", "SCN\nlake\n1\n\n"};

// The refusal of an OUT that is a link to no file, on Windows.
const std::string kLinkToNoFile =
    "terravex: Cannot create out.scn: it is a link to a file that is not there, which is not "
    "followed on Windows; name that file instead\n";

const Cell kCells[] = {
    // An output that is an input by hard link.
    {"decode",
     "output is an input by hard link",
     {{S::kSample, "a.scn", "lake.scn"},
      {S::kSample, "b.scn", "lake.scn"},
      {S::kHardLink, "a.cod", "b.scn"}},
     {"-q", "a.scn", "b.scn"},
     1,
     "terravex: a.scn: Cannot create a.cod: it leads to the scenery file b.scn\n",
     {{E::kAlone, "b.cod", "b.scn"}, {E::kAlone, "b.map", "b.scn"}}},
    {"-j",
     "output is an input by hard link",
     {{S::kSample, "a.scn", "lake.scn"},
      {S::kSample, "b.scn", "lake.scn"},
      {S::kHardLink, "b.map", "a.scn"}},
     {"-q", "-j", "2", "a.scn", "b.scn"},
     1,
     "terravex: b.scn: Cannot create b.map: it leads to the scenery file a.scn\n",
     {{E::kAlone, "a.cod", "a.scn"}, {E::kAlone, "a.map", "a.scn"}}},
    {"--map",
     "output is an input by hard link",
     {kLake, {S::kHardLink, "m.svg", "lake.scn"}},
     {"-q", "--map=m.svg", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot create m.svg: it leads to the scenery file\n",
     {}},
    {"--html",
     "output is an input by hard link",
     {kLake, {S::kHardLink, "p.html", "lake.scn"}},
     {"-q", "--html=p.html", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot create p.html: it leads to the scenery file\n",
     {}},
    {"jsonl",
     "output is an input by hard link",
     {{S::kSample, "a.scn", "lake.scn"},
      {S::kSample, "b.scn", "lake.scn"},
      {S::kHardLink, "a.jsonl", "b.scn"}},
     {"-q", "--format=jsonl", "a.scn", "b.scn"},
     1,
     "terravex: a.scn: Cannot create a.jsonl: it leads to the scenery file b.scn\n",
     {{E::kAlone, "b.jsonl", "b.scn", {"-q", "--format=jsonl"}},
      {E::kAlone, "b.map", "b.scn", {"-q", "--format=jsonl"}}}},
    {"--rebuild",
     "output is an input by hard link",
     {kJson, {S::kHardLink, "out.scn", "lake.jsonl"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it leads to lake.jsonl, which is read\n",
     {}},
    {"--patch",
     "output is an input by hard link",
     {kLake, kListing, {S::kHardLink, "out.scn", "lake.cod"}},
     {"--patch", "lake.scn", "lake.cod", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it leads to lake.cod, which is read\n",
     {}},

    // An output that is an input by symbolic link.
    {"decode",
     "output is an input by symbolic link",
     {kLake, {S::kSymbolicLink, "lake.map", "lake.scn"}},
     {"-q", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot create lake.map: it leads to the scenery file\n",
     {{E::kAbsent, "lake.cod"}}},
    {"--map",
     "output is an input by symbolic link",
     {kLake, {S::kSymbolicLink, "m.svg", "lake.scn"}},
     {"-q", "--map=m.svg", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot create m.svg: it leads to the scenery file\n",
     {}},
    {"--rebuild",
     "output is an input by symbolic link",
     {kLake, kJson, {S::kSymbolicLink, "out.scn", "lake.jsonl"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it leads to lake.jsonl, which is read\n",
     {}},
    {"--patch",
     "output is an input by symbolic link",
     {kLake, kListing, {S::kSymbolicLink, "out.scn", "lake.scn"}},
     {"--patch", "lake.scn", "lake.cod", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it leads to lake.scn, which is read\n",
     {}},

    // Through a linked folder: two names of one file not there yet.
    {"-j",
     "output through a linked folder",
     {{S::kSample, "d/x.scn", "lake.scn"}, {S::kSymbolicLink, "l", "d"}},
     {"-q", "-j", "2", "l/x.scn", "d/x.scn"},
     1,
     "terravex: l/x.scn: Cannot create l/x.cod: it leads to d/x.cod\n"
     "terravex: d/x.scn: Cannot create d/x.cod: it leads to l/x.cod\n",
     {}},
    {"--map",
     "output through a linked folder",
     {{S::kSample, "d/x.scn", "lake.scn"}, {S::kSymbolicLink, "l", "d"}},
     {"-q", "--map=l/x.cod", "d/x.scn"},
     1,
     "terravex: d/x.scn: Cannot create l/x.cod: it leads to the listing file\n",
     {}},
    {"--rebuild",
     "output through a linked folder",
     {{S::kMade, "d/lake.jsonl", "json"}, {S::kSymbolicLink, "l", "d"}},
     {"--rebuild", "d/lake.jsonl", "l/lake.jsonl"},
     1,
     "terravex: Cannot create l/lake.jsonl: it leads to d/lake.jsonl, which is read\n",
     {}},

    // Standard output's file.
    {"decode",
     "output is standard output's file",
     {kLake, {S::kOld, "lake.cod"}},
     {"-q", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot create lake.cod: it leads to standard output\n",
     {},
     "",
     "lake.cod",
     true},
    {"-c",
     "output is standard output's file",
     {{S::kSample, "a.scn", "lake.scn"}, {S::kSample, "b.scn", "lake.scn"}},
     {"-qc", "a.scn", "b.scn"},
     1,
     "terravex: a.scn: Cannot create standard output: it leads to the scenery file b.scn\n"
     "terravex: b.scn: Cannot create standard output: it leads to the scenery file\n",
     {},
     "",
     "b.scn",
     true},
    {"--map",
     "output is standard output's file",
     {kLake, {S::kOld, "m.svg"}},
     {"-qc", "--map=m.svg", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot create m.svg: it leads to standard output\n",
     {},
     "",
     "m.svg",
     true},
    {"--rebuild",
     "output is standard output's file",
     {kJson},
     {"--rebuild", "lake.jsonl", "-"},
     1,
     "terravex: Cannot create standard output: it leads to lake.jsonl, which is read\n",
     {},
     "",
     "lake.jsonl",
     true},
    {"--patch",
     "output is standard output's file",
     {kLake, kListing},
     {"--patch", "lake.scn", "lake.cod", "-"},
     1,
     "terravex: Cannot create standard output: it leads to lake.cod, which is read\n",
     {},
     "",
     "lake.cod",
     true},

    // A map or page named - goes to standard output, the listing and map to their files; not
    // when standard output leads to the scenery file.
    {.mode = "--map",
     .row = "the map to standard output",
     .setup = {kLake},
     .arguments = {"-q", "--map=-", "lake.scn"},
     .status = 0,
     .changed = {{E::kAlone, "m.svg", "lake.scn", {"-q", "--map=m.svg"}},
                 {E::kAlone, "lake.cod", "lake.scn"},
                 {E::kAlone, "lake.map", "lake.scn"}},
     .output = "m.svg"},
    {.mode = "--html",
     .row = "the page to standard output",
     .setup = {kLake},
     .arguments = {"-q", "--html=-", "lake.scn"},
     .status = 0,
     .changed = {{E::kAlone, "p.html", "lake.scn", {"-q", "--html=p.html"}},
                 {E::kAlone, "lake.cod", "lake.scn"},
                 {E::kAlone, "lake.map", "lake.scn"}},
     .output = "p.html"},
    {.mode = "--map",
     .row = "the map to standard output, which is the scenery file",
     .setup = {kLake},
     .arguments = {"-q", "--map=-", "lake.scn"},
     .status = 1,
     .errors = "terravex: lake.scn: Cannot create standard output: it leads to the scenery file\n",
     .output = "lake.scn",
     .appended = true},

    // Standard input's file.
    {"-",
     "output is standard input's file",
     {{S::kSample, "q.cod", "lake.scn"}},
     {"-q", "-o", ".", "--name=q.scn", "-"},
     1,
     std::string("terravex: q.scn: Cannot create .") + (kOnWindows ? "\\" : "/") +
         "q.cod: it leads to standard input\n",
     {},
     "q.cod"},
    {"--map",
     "output is standard input's file",
     {{S::kSample, "m.svg", "lake.scn"}},
     {"-q", "--map=m.svg", "-"},
     1,
     "terravex: stdin: Cannot create m.svg: it leads to standard input\n",
     {},
     "m.svg"},

    // Standard error's file: a run whose standard error leads to one of its outputs or inputs
    // is refused, and writes nothing there, not even the refusal.
    {.mode = "decode",
     .row = "standard error is an output",
     .setup = {kLake, {S::kOld, "lake.cod"}},
     .arguments = {"lake.scn"},
     .status = 1,
     .errors_to = "lake.cod"},
    {.mode = "-j",
     .row = "standard error is an output",
     .setup = {{S::kSample, "a.scn", "lake.scn"},
               {S::kSample, "b.scn", "lake.scn"},
               {S::kOld, "b.map"}},
     .arguments = {"-j", "2", "a.scn", "b.scn"},
     .status = 1,
     .errors_to = "b.map"},
    {.mode = "--map",
     .row = "standard error is an output",
     .setup = {kLake, {S::kOld, "m.svg"}},
     .arguments = {"--map=m.svg", "lake.scn"},
     .status = 1,
     .errors_to = "m.svg"},
    {.mode = "--html",
     .row = "standard error is an output",
     .setup = {kLake, {S::kOld, "p.html"}},
     .arguments = {"-c", "--html=p.html", "lake.scn"},
     .status = 1,
     .errors_to = "p.html"},
    {.mode = "-c",
     .row = "standard error is the scenery file",
     .setup = {kLake},
     .arguments = {"--summary", "-c", "lake.scn"},
     .status = 1,
     .errors_to = "lake.scn"},
    {.mode = "decode",
     .row = "standard error is another FILE",
     .setup = {{S::kSample, "a.scn", "lake.scn"}, {S::kSample, "b.scn", "lake.scn"}},
     .arguments = {"a.scn", "b.scn"},
     .status = 1,
     .errors_to = "b.scn"},
    {.mode = "-",
     .row = "standard error is standard input's file",
     .setup = {{S::kSample, "in.scn", "lake.scn"}},
     .arguments = {"-"},
     .status = 1,
     .input = "in.scn",
     .errors_to = "in.scn"},
    // A usage error found once the FILEs are read keeps off them too.
    {.mode = "usage error",
     .row = "standard error is a FILE",
     .setup = {{S::kSample, "a.scn", "lake.scn"}, {S::kSample, "a.sc1", "lake.scn"}},
     .arguments = {"a.scn", "a.sc1"},
     .status = 2,
     .errors_to = "a.scn"},
    {.mode = "usage error",
     .row = "standard error is the last FILE",
     .setup = {{S::kSample, "a.scn", "lake.scn"}, {S::kSample, "b.scn", "lake.scn"}},
     .arguments = {"--map=m.svg", "a.scn", "b.scn"},
     .status = 2,
     .errors_to = "b.scn"},
    {.mode = "dialogue",
     .row = "standard error is the scenery file",
     .setup = {kLake, kAnswers},
     .status = 1,
     .input = "answers",
     .errors_to = "lake.scn"},
    {.mode = "dialogue",
     .row = "standard error is the listing",
     .setup = {kLake, kAnswers, {S::kOld, "lake.cod"}},
     .status = 1,
     .input = "answers",
     .errors_to = "lake.cod"},
    {.mode = "--rebuild",
     .row = "standard error is OUT",
     .setup = {kJson, {S::kOld, "out.scn"}},
     .arguments = {"--rebuild", "lake.jsonl", "out.scn"},
     .status = 1,
     .errors_to = "out.scn"},
    {.mode = "--rebuild",
     .row = "standard error is the records",
     .setup = {kJson},
     .arguments = {"--rebuild", "lake.jsonl", "out.scn"},
     .status = 1,
     .errors_to = "lake.jsonl"},
    {.mode = "--rebuild",
     .row = "standard error is the records' own scenery file",
     .setup = {kLake, {S::kMade, "lake.jsonl", "part_json"}},
     .arguments = {"--rebuild", "lake.jsonl", "out.scn"},
     .status = 1,
     .errors_to = "lake.scn"},
    {.mode = "--patch",
     .row = "standard error is the listing",
     .setup = {kLake, kListing},
     .arguments = {"--patch", "lake.scn", "lake.cod", "out.scn"},
     .status = 1,
     .errors_to = "lake.cod"},
    {.mode = "--diff",
     .row = "standard error is NEW",
     .setup = {kLake, {S::kSample, "new.scn", "lake.scn"}},
     .arguments = {"--diff", "lake.scn", "new.scn"},
     .status = 2,
     .errors_to = "new.scn"},
    {.mode = "--diff",
     .row = "standard error is the map",
     .setup = {kLake, {S::kSample, "new.scn", "valley.sc1"}, {S::kOld, "d.svg"}},
     .arguments = {"--diff", "--map=d.svg", "lake.scn", "new.scn"},
     .status = 2,
     .errors_to = "d.svg"},
    {.mode = "--textconv",
     .row = "standard error is the scenery file",
     .setup = {kLake},
     .arguments = {"--textconv", "lake.scn"},
     .status = 1,
     .errors_to = "lake.scn"},
    // A message that cannot be written fails the run: a summary, or the line of a rebuild (whose
    // OUT is complete all the same).
    {.mode = "-c",
     .row = "standard error is full",
     .setup = {kLake},
     .arguments = {"--summary", "-c", "lake.scn"},
     .status = 1,
     .posix_only = kPosixOnly,
     .errors_to = "/dev/full"},
    {.mode = "--rebuild",
     .row = "standard error is full",
     .setup = {kJson},
     .arguments = {"--rebuild", "lake.jsonl", "out.scn"},
     .status = 1,
     .changed = {kRebuilt},
     .posix_only = kPosixOnly,
     .errors_to = "/dev/full"},

    // Another run is writing the file (the test holds it as a decode does).
    {"decode",
     "another run writes the output",
     {kLake, {S::kOld, "lake.cod"}, {S::kHeld, "lake.cod"}},
     {"-q", "lake.scn"},
     1,
     "terravex: lake.scn: lake.cod is being written by another run\n",
     {}},
    {"--rebuild",
     "another run writes OUT",
     {kJson, {S::kOld, "out.scn"}, {S::kHeld, "out.scn"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: out.scn is being written by another run\n",
     {}},
    {"--rebuild",
     "another run writes the records",
     {kJson, {S::kHeld, "lake.jsonl"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: lake.jsonl is being written by another run\n",
     {}},
    {"--patch",
     "another run writes the listing",
     {kLake, kListing, {S::kHeld, "lake.cod"}},
     {"--patch", "lake.scn", "lake.cod", "out.scn"},
     1,
     "terravex: lake.cod is being written by another run\n",
     {}},
    {"--patch",
     "another run writes OUT",
     {kLake, kListing, {S::kOld, "out.scn"}, {S::kHeld, "out.scn"}},
     {"--patch", "lake.scn", "lake.cod", "out.scn"},
     1,
     "terravex: out.scn is being written by another run\n",
     {}},

    // Another run writes the scenery file (a --rebuild's OUT): it is not read half written.
    {.mode = "decode",
     .row = "another run writes the scenery file",
     .setup = {kLake, {S::kHeld, "lake.scn"}},
     .arguments = {"-q", "lake.scn"},
     .status = 1,
     .errors = "terravex: lake.scn: lake.scn is being written by another run\n"},
    {.mode = "--textconv",
     .row = "another run writes FILE",
     .setup = {kLake, {S::kHeld, "lake.scn"}},
     .arguments = {"--textconv", "lake.scn"},
     .status = 1,
     .errors = "terravex: lake.scn is being written by another run\n"},
    {.mode = "--diff",
     .row = "another run writes NEW",
     .setup = {kLake, {S::kSample, "new.scn", "valley.sc1"}, {S::kHeld, "new.scn"}},
     .arguments = {"--diff", "lake.scn", "new.scn"},
     .status = 2,
     .errors = "terravex: new.scn is being written by another run\n"},

    // Another run only reads the file: the refusal says so.
    {
        .mode = "decode",
        .row = "another run reads the output",
        .setup = {kLake, {S::kOld, "lake.cod"}, {S::kHeldShared, "lake.cod"}},
        .arguments = {"-q", "lake.scn"},
        .status = 1,
        .errors = "terravex: lake.scn: lake.cod is being read by another run\n",
    },
    {
        .mode = "--rebuild",
        .row = "another run reads OUT",
        .setup = {kJson, {S::kOld, "out.scn"}, {S::kHeldShared, "out.scn"}},
        .arguments = {"--rebuild", "lake.jsonl", "out.scn"},
        .status = 1,
        .errors = "terravex: out.scn is being read by another run\n",
    },

    // OUT that is no regular file, or a link.
    {"--rebuild",
     "OUT is a pipe",
     {kJson, {S::kFifo, "out.scn"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it is a device, a pipe, a socket or a folder, not a "
     "regular file\n",
     {},
     "",
     "",
     false,
     "",
     kPosixOnly},
    {"--patch",
     "OUT is a device",
     {kLake, kListing, {S::kDevice, "out.scn"}},
     {"--patch", "lake.scn", "lake.cod", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it is a device, a pipe, a socket or a folder, not a "
     "regular file\n",
     {},
     "",
     "",
     false,
     "",
     kPosixOnly,
     false,
     true},
    {"--rebuild",
     "OUT is a folder",
     {kJson, {S::kFolder, "out.scn"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it is a device, a pipe, a socket or a folder, not a "
     "regular file\n",
     {}},
    {"--rebuild",
     "OUT has another hard link",
     {kJson, {S::kOld, "old"}, {S::kHardLink, "out.scn", "old"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: Cannot create out.scn: it has other hard links, which replacing it would cut; "
     "write to a new name and copy the bytes over\n",
     {}},
    {"--rebuild",
     "OUT is a symbolic link",
     {kJson, {S::kOld, "t/target.scn"}, {S::kSymbolicLink, "out.scn", "t/target.scn"}},
     {"-q", "--rebuild", "lake.jsonl", "out.scn"},
     0,
     "",
     {{E::kLinkTo, "out.scn", "t/target.scn"}, {E::kSample, "t/target.scn", "lake.scn"}}},
    // A link to no file: followed, and its file made, where the system makes a file through a
    // link in one step; refused on Windows, where it does not.
    {"--rebuild",
     "OUT is a link to no file",
     {kJson, {S::kFolder, "t"}, {S::kSymbolicLink, "out.scn", "t/new.scn"}},
     {"-q", "--rebuild", "lake.jsonl", "out.scn"},
     kOnWindows ? 1 : 0,
     kOnWindows ? kLinkToNoFile : "",
     {{E::kLinkTo, "out.scn", "t/new.scn"},
      kOnWindows ? E{E::kAbsent, "t/new.scn"} : E{E::kSample, "t/new.scn", "lake.scn"}}},
    {"--patch",
     "OUT is a link to no file",
     {kLake, kListing, {S::kFolder, "t"}, {S::kSymbolicLink, "out.scn", "t/new.scn"}},
     {"-q", "--patch", "lake.scn", "lake.cod", "out.scn"},
     kOnWindows ? 1 : 0,
     kOnWindows ? kLinkToNoFile : "",
     {{E::kLinkTo, "out.scn", "t/new.scn"},
      kOnWindows ? E{E::kAbsent, "t/new.scn"} : E{E::kSample, "t/new.scn", "lake.scn"}}},
    {"--patch",
     "OUT of mode 0600",
     {kLake, kListing, {S::kOldPrivate, "out.scn"}},
     {"-q", "--patch", "lake.scn", "lake.cod", "out.scn"},
     0,
     "",
     {{E::kPrivate, "out.scn", "lake.scn"}},
     "",
     "",
     false,
     "",
     kPosixOnly},
    {"--rebuild",
     "OUT replaces a file",
     {kJson, {S::kOld, "out.scn"}},
     {"-q", "--rebuild", "lake.jsonl", "out.scn"},
     0,
     "",
     {kRebuilt}},
    {"--patch",
     "OUT is read-only",
     {kLake, kListing, {S::kOldReadOnly, "out.scn"}},
     {"-q", "--patch", "lake.scn", "lake.cod", "out.scn"},
     0,
     "",
     {{E::kReadOnly, "out.scn", "lake.scn"}}},
    // Temporaries of OUT's pattern left by killed runs go; one a run holds and other names stay.
    {"--rebuild",
     "stale temporaries of OUT",
     {kJson,
      {S::kOld, "out.scn"},
      {S::kOld, ".out.scn.terravex-Ab12Cd"},
      {S::kOld, ".out.scn.terravex-zz0099"},
      {S::kOld, ".out.scn.terravex-Held01"},
      {S::kHeld, ".out.scn.terravex-Held01"},
      {S::kOld, ".out.scn.terravex-TooLong1"},
      {S::kOld, ".other.scn.terravex-Ab12Cd"},
      {S::kOld, ".out.scn.XXab12"}},
     {"-q", "--rebuild", "lake.jsonl", "out.scn"},
     0,
     "",
     {kRebuilt,
      {E::kAbsent, ".out.scn.terravex-Ab12Cd"},
      {E::kAbsent, ".out.scn.terravex-zz0099"}}},

    // The scenery file the records came from.
    {"--rebuild",
     "OUT is the records' own scenery file",
     {kLake, {S::kMade, "lake.jsonl", "part_json"}},
     {"--rebuild", "lake.jsonl", "lake.scn"},
     1,
     "terravex: Cannot create lake.scn: it leads to lake.scn, the scenery file lake.jsonl was "
     "made from\n",
     {}},
    {"--rebuild",
     "OUT is the records' own scenery file by link",
     {kLake, {S::kMade, "lake.jsonl", "part_json"}, {S::kSymbolicLink, "again.scn", "lake.scn"}},
     {"--rebuild", "lake.jsonl", "again.scn"},
     1,
     "terravex: Cannot create again.scn: it leads to lake.scn, the scenery file lake.jsonl was "
     "made from\n",
     {}},
    // A JSON from elsewhere may name a device: only a file that OUT leads to is looked at.
    {.mode = "--rebuild",
     .row = "the records name a device",
     .setup = {{S::kMade, "lake.jsonl", "device_json"}},
     .arguments = {"-q", "--rebuild", "lake.jsonl", "out.scn"},
     .status = 0,
     .changed = {kRebuilt},
     .posix_only = kPosixOnly},
    {"--rebuild",
     "OUT has the records' name but other bytes",
     {{S::kOld, "lake.scn"}, kJson},
     {"-q", "--rebuild", "lake.jsonl", "lake.scn"},
     0,
     "",
     {{E::kSample, "lake.scn", "lake.scn"}}},
    {"--rebuild",
     "OUT is the base of a part",
     {kLake, {S::kMade, "part.jsonl", "part_json"}},
     {"--rebuild", "--base", "lake.scn", "part.jsonl", "lake.scn"},
     1,
     "terravex: Cannot create lake.scn: it leads to lake.scn, which is read\n",
     {}},

    // A full standard output.
    {"decode",
     "standard output is full",
     {kLake},
     {"-q", "--summary", "--no-listing", "lake.scn"},
     1,
     "terravex: Cannot write standard output: " + kNoSpace + "\n",
     {},
     "",
     "/dev/full",
     false,
     "",
     kPosixOnly},
    {"-c",
     "standard output is full",
     {kLake},
     {"-qc", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot write standard output: " + kNoSpace + "\n",
     {},
     "",
     "/dev/full",
     false,
     "",
     kPosixOnly},
    {"jsonl",
     "standard output is full",
     {kLake},
     {"-qc", "--format=jsonl", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot write standard output: " + kNoSpace + "\n",
     {},
     "",
     "/dev/full",
     false,
     "",
     kPosixOnly},
    {"--rebuild",
     "standard output is full",
     {kJson},
     {"--rebuild", "lake.jsonl", "-"},
     1,
     "terravex: Cannot write standard output: " + kNoSpace + "\n",
     {},
     "",
     "/dev/full",
     false,
     "",
     kPosixOnly},
    {"--patch",
     "standard output is full",
     {kLake, kListing},
     {"--patch", "lake.scn", "lake.cod", "-"},
     1,
     "terravex: Cannot write standard output: " + kNoSpace + "\n",
     {},
     "",
     "/dev/full",
     false,
     "",
     kPosixOnly},
    {"-",
     "standard output is full",
     {kLake},
     {"-q", "-"},
     1,
     "terravex: stdin: Cannot write standard output: " + kNoSpace + "\n",
     {},
     "lake.scn",
     "/dev/full",
     false,
     "",
     kPosixOnly},

    // Every other mode on a full standard output: the same message, and a failure status (--diff
    // keeps its own, 2 for trouble).
    {.mode = "--set",
     .row = "standard output is full",
     .setup = {kLake},
     .arguments = {"--set", "1:from=2", "lake.scn", "-"},
     .status = 1,
     .errors = "terravex: Cannot write standard output: " + kNoSpace + "\n",
     .output = "/dev/full",
     .posix_only = kPosixOnly},
    {.mode = "--diff",
     .row = "standard output is full",
     .setup = {kLake, {S::kSample, "new.scn", "valley.sc1"}},
     .arguments = {"--diff", "lake.scn", "new.scn"},
     .status = 2,
     .errors = "terravex: Cannot write standard output: " + kNoSpace + "\n",
     .output = "/dev/full",
     .posix_only = kPosixOnly},
    {.mode = "--diff --stat",
     .row = "standard output is full",
     .setup = {kLake, {S::kSample, "new.scn", "valley.sc1"}},
     .arguments = {"--diff", "--stat", "lake.scn", "new.scn"},
     .status = 2,
     .errors = "terravex: Cannot write standard output: " + kNoSpace + "\n",
     .output = "/dev/full",
     .posix_only = kPosixOnly},
    {.mode = "--textconv",
     .row = "standard output is full",
     .setup = {kLake},
     .arguments = {"--textconv", "lake.scn"},
     .status = 1,
     .errors = "terravex: Cannot write standard output: " + kNoSpace + "\n",
     .output = "/dev/full",
     .posix_only = kPosixOnly},
    {.mode = "--list-types",
     .row = "standard output is full",
     .arguments = {"--list-types"},
     .status = 1,
     .errors = "terravex: Cannot write standard output: " + kNoSpace + "\n",
     .output = "/dev/full",
     .posix_only = kPosixOnly},
    {.mode = "--help",
     .row = "standard output is full",
     .arguments = {"--help"},
     .status = 1,
     .errors = "terravex: Cannot write standard output: " + kNoSpace + "\n",
     .output = "/dev/full",
     .posix_only = kPosixOnly},

    // A full disk, as a file size limit gives it.
    {"decode",
     "the disk is full",
     {kLake},
     {"-q", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot write lake.cod: File too large\n",
     {{E::kAloneCut, "lake.cod", "lake.scn", {"-q"}, kFileSizeLimit},
      {E::kAlone, "lake.map", "lake.scn"}},
     "",
     "",
     false,
     "ulimit -f 8; ",  // 8 blocks of 512 bytes
     kPosixOnly},
    {"--rebuild",
     "the disk is full",
     {kJson, {S::kOld, "out.scn"}},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: Cannot write out.scn: File too large\n",
     {},
     "",
     "",
     false,
     "ulimit -f 1; ",
     kPosixOnly},
    // An OUT that was not there: the empty file that held its name goes with the failure.
    {"--rebuild",
     "the disk is full, OUT new",
     {kJson},
     {"--rebuild", "lake.jsonl", "out.scn"},
     1,
     "terravex: Cannot write out.scn: File too large\n",
     {},
     "",
     "",
     false,
     "ulimit -f 1; ",
     kPosixOnly},
    {"--patch",
     "the disk is full, OUT new",
     {kLake, kListing},
     {"--patch", "lake.scn", "lake.cod", "out.scn"},
     1,
     "terravex: Cannot write out.scn: File too large\n",
     {},
     "",
     "",
     false,
     "ulimit -f 1; ",
     kPosixOnly},

    // A read-only folder.
    {"decode",
     "a read-only folder",
     {kLake, {S::kReadOnlyFolder, "ro"}},
     {"-q", "-o", "ro", "lake.scn"},
     1,
     "terravex: lake.scn: Cannot create ro/lake.cod: Permission denied\n",
     {},
     "",
     "",
     false,
     "",
     kPosixOnly,
     true},
    {"--rebuild",
     "a read-only folder",
     {kJson, {S::kReadOnlyFolder, "ro"}},
     {"--rebuild", "lake.jsonl", "ro/out.scn"},
     1,
     "terravex: Cannot create ro/out.scn: Permission denied\n",
     {},
     "",
     "",
     false,
     "",
     kPosixOnly,
     true},
};

INSTANTIATE_TEST_SUITE_P(Cells, OutputMatrixCellTest, ::testing::ValuesIn(kCells));

// A batch decoded at once whose two FILEs name one new listing through a linked folder once let
// the refused job remove what the other held, in about one run of fifty: each of these runs must
// refuse both, and leave nothing behind.
constexpr int kRaceRuns = 150;

TEST_F(OutputMatrixTest, TwoNamesOfOneNewOutputAreRefusedInEveryRunOfTheRace) {
  if (kOnWindows) GTEST_SKIP() << terravex::testkit::kNoSymbolicLinks;
  Prepare({{S::kSample, "d/x.scn", "lake.scn"}, {S::kSymbolicLink, "l", "d"}});
  for (int run = 0; run < kRaceRuns; ++run) {
    terravex::testkit::ScriptedOutcome out = RunArguments({"-j", "2", "l/x.scn", "d/x.scn"});
    ASSERT_EQ(out.status, 1) << "run " << run;
    ASSERT_EQ(out.errors,
              "terravex: l/x.scn: Cannot create l/x.cod: it leads to d/x.cod\n"
              "terravex: d/x.scn: Cannot create d/x.cod: it leads to l/x.cod\n")
        << "run " << run;
    ASSERT_EQ(FolderSnapshot(work_ / "d").size(), 1u) << "run " << run;
  }
}

TEST_F(OutputMatrixTest, AHundredSuchPairsDecodedAllAtOnceAreEachRefused) {
  if (kOnWindows) GTEST_SKIP() << terravex::testkit::kNoSymbolicLinks;
  constexpr int kPairs = 100;
  std::vector<Step> setup;
  std::vector<std::string> arguments = {"-j", "200"};
  std::string errors;
  for (int pair = 0; pair < kPairs; ++pair) {
    std::string d = "d" + std::to_string(pair);
    std::string l = "l" + std::to_string(pair);
    setup.push_back({S::kSample, d + "/x.scn", "lake.scn"});
    setup.push_back({S::kSymbolicLink, l, d});
    arguments.push_back(l + "/x.scn");
    arguments.push_back(d + "/x.scn");
    errors +=
        "terravex: " + l + "/x.scn: Cannot create " + l + "/x.cod: it leads to " + d + "/x.cod\n";
    errors +=
        "terravex: " + d + "/x.scn: Cannot create " + d + "/x.cod: it leads to " + l + "/x.cod\n";
  }
  Prepare(setup);
  std::map<std::string, Snapshot> before = FolderSnapshot(work_);
  terravex::testkit::ScriptedOutcome out = RunArguments(arguments);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, errors);
  EXPECT_TRUE(FolderSnapshot(work_) == before);
}

}  // namespace
