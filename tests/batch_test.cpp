// The command line's batch in memory: a run for FILE writes the listing and map of the dialogue
// run with the same answers, failures are one message per file and do not stop the batch, and
// the progress bar is drawn only on a terminal, at most ten times a second, and cleared.
#include "app/batch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dialogue.h"
#include "platform/path_parts.h"
#include "support/scripted_run.h"
#include "support/system_texts.h"
#include "testkit/memory_platform.h"
#include "testkit/scenery_generator.h"

namespace terravex {
namespace {

using testkit::EndsWith;
using testkit::FixedClock;
using testkit::kOnWindows;
using testkit::MemoryConsole;
using testkit::MemoryFileSystem;

// Every clock in these tests starts from this reading, so whatever a run takes from it cannot make
// two compared listings differ.
constexpr ClockReading kClock{2001, 1, 5, 9, 4, 59, 50};

using testkit::GenerateScenery;

// The path is built from the source folder compiled in, so the samples are found whatever folder
// the tests are started in.
std::string Sample(const std::string& name) {
  return testkit::ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/" + name);
}

// The tests below expect status 0 when each FILE was decoded, 1 when at least one FILE failed and
// the rest went on, and 2 for a usage error found before the first FILE.
struct BatchOutcome {
  int status;
  std::string errors;
};

// The arguments come without the program's name. The errors returned are all the text the console
// has gathered so far, summaries and bar included, so a console must be fresh for each run whose
// exact text is compared.
BatchOutcome RunArguments(MemoryConsole& console, MemoryFileSystem& fs, FixedClock& clock,
                          const std::vector<std::string>& arguments) {
  // The views borrow the strings in arguments, which the caller keeps alive until the run is over.
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  int status = RunCommandLine(views, console, fs, clock);
  return {status, console.errors()};
}

// A name in the output folder "out" given without its separator, which gets the system's own.
std::string InOut(const std::string& name) {
  return std::string("out") + kFolderSeparator + name;
}

// ---------------------------------------------------------------------------------------------
// The same outputs as the dialogue.

struct SceneryCase {
  std::string file;  // the FILE argument, with its extension
  std::string bytes;
};

// One set of options paired with the answers that ask the dialogue for the same decode. The
// members from start on have defaults, but the tables spell them all out because the initialisers
// go by position.
struct OptionsCase {
  std::vector<std::string> options;
  std::optional<std::string> type;  // the dialogue's type answer; none: from the extension
  std::string start = "1";
  std::optional<std::string> stop;  // none: the file's length
  std::string folder;               // the output folder, with its slash
  bool to_stdout = false;
};

// Each of the 5 sceneries is run with each of the 9 option sets, once by the batch and once by the
// dialogue, on separate file systems. The dialogue's files are the expected result, so no listing
// text is written out here and a change to both sides at once goes unnoticed by this test.
TEST(BatchTest, EachFileGivesTheListingAndMapOfTheDialogueWithTheSameAnswers) {
  const SceneryCase sceneries[] = {
      {"lake.scn", Sample("lake.scn")},
      {"valley.sc1", Sample("valley.sc1")},
      {"plain.scn", GenerateScenery(testkit::SceneryFileKind::Valid, 9000, 3)},
      {"header.SC1", GenerateScenery(testkit::SceneryFileKind::Sc1, 7000, 4)},
      {"noise.scn", GenerateScenery(testkit::SceneryFileKind::Random, 5000, 5)},
  };
  // Short and long spellings, joined and separate values and mixed case are all covered. Numbers
  // such as 2.5 and 1e3 reach both sides as the same text, so both must read and round them alike.
  const OptionsCase options_cases[] = {
      {{}, {}, "1", {}, "", false},
      {{"-s", "7", "-e", "900"}, {}, "7", "900", "", false},
      {{"--start=2.5", "--stop=1e3"}, {}, "2.5", "1e3", "", false},
      {{"-t", "scn"}, "SCN", "1", {}, "", false},
      {{"--type=Sc1"}, "SC1", "1", {}, "", false},
      {{"-o", "out"}, {}, "1", {}, InOut(""), false},
      {{"--output=out/", "-s", "100"}, {}, "100", {}, "out/", false},
      {{"-c"}, {}, "1", {}, "", true},
      {{"--stdout", "-e", "50"}, {}, "1", "50", "", true},
  };
  for (const SceneryCase& scenery : sceneries) {
    // Only the last extension is cut off: lake.scn gives lake, the stem of the expected output
    // names.
    std::string base = scenery.file.substr(0, scenery.file.rfind('.'));
    // This knows just the two spellings used in the table above; a scenery added as .Sc1 would be
    // taken for SCN here and give the dialogue the wrong answer.
    bool sc1 = scenery.file.ends_with(".sc1") || scenery.file.ends_with(".SC1");
    for (const OptionsCase& c : options_cases) {
      std::string trace = scenery.file;
      for (const std::string& option : c.options) trace += " " + option;
      SCOPED_TRACE(trace);

      // The batch console is given no answers to read, since everything the batch needs is in its
      // arguments.
      MemoryConsole batch_console({});
      MemoryFileSystem batch_fs;
      FixedClock clock(kClock);
      batch_fs.AddFile(scenery.file, scenery.bytes);
      std::vector<std::string> arguments = c.options;
      arguments.push_back(scenery.file);
      ASSERT_EQ(RunArguments(batch_console, batch_fs, clock, arguments).status, 0)
          << batch_console.errors();

      // The dialogue in a folder where the typed name with the type's extension is the file; the
      // batch writes the same listing and map into its output folder.
      std::string type = c.type.value_or(sc1 ? "SC1" : "SCN");
      std::string answer_name = base;
      // The answers are used up in the order of the dialogue's questions: type, name, start, stop.
      // Without an -e option the stop is the number of bytes as text, which is what the batch must
      // take by itself.
      MemoryConsole dialogue_console(
          {type, answer_name, c.start, c.stop.value_or(std::to_string(scenery.bytes.size()))});
      MemoryFileSystem dialogue_fs;
      // The dialogue finds its file by the typed name, a dot and the type as answered. With -t
      // scn, valley.sc1 is therefore stored here as valley.SCN and its bytes are decoded as SCN on
      // both sides.
      dialogue_fs.AddFile(answer_name + "." + type, scenery.bytes);
      ASSERT_EQ(RunDialogue(dialogue_console, dialogue_fs, clock), 0)
          << dialogue_console.transcript();

      std::string listing = dialogue_fs.Contents(answer_name + ".cod");
      const std::string written_name = c.folder + base;
      if (c.start != "0") {
        // A floor on the size keeps two empty or nearly empty listings from passing as equal.
        ASSERT_GT(listing.size(), 200u);
      }
      if (c.to_stdout) {
        // The comparison is made inside EXPECT_TRUE so that a failure does not print two whole
        // listings; the trace names the case instead.
        EXPECT_TRUE(batch_fs.standard_output() == listing);
        // With -c the listing goes to standard output and neither file is made, so the map is not
        // written at all.
        EXPECT_FALSE(batch_fs.Exists(base + ".cod"));
        EXPECT_FALSE(batch_fs.Exists(base + ".map"));
      } else {
        EXPECT_TRUE(batch_fs.Contents(written_name + ".cod") == listing);
        EXPECT_EQ(batch_fs.Contents(written_name + ".map"),
                  dialogue_fs.Contents(answer_name + ".map"));
        EXPECT_TRUE(batch_fs.standard_output().empty());
      }
    }
  }
}

// Checks BatchRequest alone, with no file system: the type and the output name follow from the
// text of the FILE argument, the folder and --parents. A dot counts as the start of an extension
// only in the last part of the path and not as its first letter, so a.b/noext and .hidden keep
// their whole names and are SCN.
TEST(BatchTest, RequestTakesTheTypeFromTheExtensionAndNamesTheOutputsInTheFolder) {
  struct Case {
    std::string file;
    std::string folder;
    SceneryKind kind;
    std::string base_name;
    bool keep_folders = false;
  };
  std::vector<Case> cases = {
      {"lake.scn", "", SceneryKind::Scn, "lake"},
      {"VALLEY.SC1", "", SceneryKind::Sc1, "VALLEY"},
      {"dir/ridge.Sc1", "", SceneryKind::Sc1, "dir/ridge"},
      {"a.b/noext", "", SceneryKind::Scn, "a.b/noext"},
      {"two.dots.scn", "", SceneryKind::Scn, "two.dots"},
      {".hidden", "", SceneryKind::Scn, ".hidden"},
      {"sc1", "", SceneryKind::Scn, "sc1"},
      {"/abs/dir/lake.scn", "out", SceneryKind::Scn, InOut("lake")},
      {"lake.scn", "/tmp/", SceneryKind::Scn, "/tmp/lake"},
      // With --parents, the FILE's folder is kept under the output folder.
      {"areas/north/AREA.SCN", "out", SceneryKind::Scn, InOut("areas/north/AREA"), true},
      {"/abs/dir/lake.scn", "out/", SceneryKind::Scn, "out/abs/dir/lake", true},
      {"lake.scn", "out", SceneryKind::Scn, InOut("lake"), true},
  };
  // The choice is made by a constant at run time, so both tables are compiled on every system and
  // a change to Case must fit both. The same argument differs by system: in C:\maps.old\lake the
  // dot belongs to a folder on Windows, while elsewhere it starts an extension and the name is cut
  // to C:\maps.
  const std::vector<Case> system_cases = kOnWindows ? std::vector<Case>{
      // Both separators end a folder, and a drive prefix is no folder.
      {"C:\\maps.old\\lake", "", SceneryKind::Scn, "C:\\maps.old\\lake"},
      {"C:\\maps.old\\lake.scn", "", SceneryKind::Scn, "C:\\maps.old\\lake"},
      {"maps\\lake.scn", "out", SceneryKind::Scn, "out\\lake"},
      {"maps/sub.d\\lake.SC1", "", SceneryKind::Sc1, "maps/sub.d\\lake"},
      {"C:lake.scn", "out", SceneryKind::Scn, "out\\lake"},
      {"C:lake", "", SceneryKind::Scn, "C:lake"},
      {"lake.scn", "C:\\nosuch", SceneryKind::Scn, "C:\\nosuch\\lake"},
      {"lake.scn", "out/", SceneryKind::Scn, "out/lake"},
      {"C:\\maps\\lake.scn", "out", SceneryKind::Scn, "out\\maps\\lake", true},
  } : std::vector<Case>{
      // A backslash is a letter of a name, and "C:" the start of one.
      {"C:\\maps.old\\lake", "", SceneryKind::Scn, "C:\\maps"},
      {"maps\\lake.scn", "out", SceneryKind::Scn, "out/maps\\lake"},
      {"C:lake.scn", "out", SceneryKind::Scn, "out/C:lake"},
  };
  cases.insert(cases.end(), system_cases.begin(), system_cases.end());
  for (const Case& c : cases) {
    BatchOptions options;
    options.output_folder = c.folder;
    options.keep_folders = c.keep_folders;
    // 1234 stands for the file's length. With no start or stop in the options the request must
    // cover positions 1 to 1234, that is the whole file, counted from 1.
    DecodeRequest request = BatchRequest(options, c.file, 1234);
    EXPECT_EQ(request.kind, c.kind) << c.file;
    EXPECT_EQ(request.base_name, c.base_name) << c.file;
    EXPECT_EQ(request.start, 1) << c.file;
    EXPECT_EQ(request.stop, 1234) << c.file;
  }
  // A length beyond single precision is the stop exactly: the whole file is decoded.
  EXPECT_EQ(BatchRequest({}, "big.scn", 16'777'217).stop, 16'777'217.0);
}

// ---------------------------------------------------------------------------------------------
// Summaries and failures.

TEST(BatchTest, FilesWhoseOutputsWouldShareANameAreNamedTogether) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> error;
  };
  // Names are compared after . parts and doubled slashes are dropped, so d/a and d//./a meet, but
  // the message shows the output as the later FILE spells it. The hint about --parents appears
  // only where that option would help: it is missing when the option is already given or when no
  // output folder took the folders away.
  const Case cases[] = {
      {{"x.scn", "x.sc1"}, "x.scn and x.sc1 would both be listed in x.cod"},
      {{"a.scn", "./a.scn"}, "a.scn and ./a.scn would both be listed in ./a.cod"},
      {{"d/a.scn", "d//./a.sc1"}, "d/a.scn and d//./a.sc1 would both be listed in d//./a.cod"},
      {{"-o", "out", "a/area.scn", "b/area.scn"},
       "a/area.scn and b/area.scn would both be listed in " + InOut("area.cod") +
           "; --parents keeps their folders apart"},
      {{"-o", "out", "--parents", "a/area.scn", "b/area.scn"}, std::nullopt},
      {{"-o", "out", "--parents", "a/area.scn", "a/./area.sc1"},
       "a/area.scn and a/./area.sc1 would both be listed in " + InOut("a/./area.cod")},
      // One listing after another on standard output is what -c asks for.
      {{"-c", "x.scn", "x.scn"}, std::nullopt},
      {{"x.scn", "y.scn", "X.scn"},
       kNamesIgnoreCase
           ? std::optional<std::string>("x.scn and X.scn would both be listed in X.cod")
           : std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> views(c.arguments.begin(), c.arguments.end());
    Command command = ParseCommandLine(views);
    // A line that did not parse as a decode would leave nothing meaningful to compare, so the test
    // stops here and shows the parser's error.
    ASSERT_EQ(command.action, Command::Action::Decode) << command.error;
    EXPECT_EQ(SharedOutputError(command.options), c.error) << c.arguments.back();
  }

  // Nothing is touched: the usage error comes before the first FILE.
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  fs.AddFile("x.scn", "\x04");
  fs.AddFile("x.sc1", std::string(80, '\x04'));
  // An older listing is put in place so that a run that emptied or replaced it before noticing the
  // clash would show.
  fs.AddFile("x.cod", "old listing");
  BatchOutcome out = RunArguments(console, fs, clock, {"x.scn", "x.sc1"});
  // 2 marks a usage error, unlike the 1 of a batch in which some FILE failed.
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.errors,
            "terravex: x.scn and x.sc1 would both be listed in x.cod\n"
            "Try 'terravex --help' for more information.\n");
  EXPECT_EQ(fs.Contents("x.cod"), "old listing");
  EXPECT_FALSE(fs.Exists("x.map"));
}

TEST(BatchTest, ListingsOnStandardOutputAreSeparatedByALineEnd) {
  FixedClock clock(kClock);
  // Gives the listing of one file decoded by itself, from a file system of its own, as the piece
  // the joined output is built from. The clock is shared with the joined run.
  auto listing_alone = [&](const std::string& file, const std::string& bytes) {
    MemoryConsole console({});
    MemoryFileSystem fs;
    fs.AddFile(file, bytes);
    EXPECT_EQ(RunArguments(console, fs, clock, {"-qc", file}).status, 0);
    return fs.standard_output();
  };
  const std::string lake = Sample("lake.scn");
  const std::string valley = Sample("valley.sc1");
  MemoryConsole console({});
  MemoryFileSystem fs;
  fs.AddFile("lake.scn", lake);
  fs.AddFile("valley.sc1", valley);
  // The missing file stands between the two good ones on purpose: a separator written before each
  // further FILE, rather than before each further listing, would leave two line ends in the
  // output.
  BatchOutcome out =
      RunArguments(console, fs, clock, {"-qc", "lake.scn", "missing.scn", "valley.sc1"});
  EXPECT_EQ(out.status, 1);
  // The listing's own line end, once between two listings; a failed FILE adds none.
  EXPECT_TRUE(fs.standard_output() ==
              listing_alone("lake.scn", lake) + "\r\n" + listing_alone("valley.sc1", valley));
}

// The listing ends without a line end, so on a shared terminal the summary would run on behind its
// last line. When the listing goes elsewhere that extra line end must not appear.
TEST(BatchTest, SummaryAfterAListingOnTheSameTerminalStartsALine) {
  FixedClock clock(kClock);
  MemoryFileSystem fs;
  fs.AddFile("a.scn", "\x04");
  const std::string summary = "a.scn to standard output: ";
  for (bool output_is_terminal : {false, true}) {
    MemoryConsole console({});
    console.set_error_terminal(80);
    console.set_output_is_terminal(output_is_terminal);
    BatchOutcome out = RunArguments(console, fs, clock, {"-c", "a.scn"});
    EXPECT_EQ(out.status, 0);
    std::size_t at = out.errors.find(summary);
    // Everything after this indexes from the place found, so a missing summary has to end the
    // test.
    ASSERT_NE(at, std::string::npos) << out.errors;
    // Off the terminal the bar is drawn and cleared in place before the summary.
    EXPECT_EQ(at > 0 && out.errors[at - 1] == '\n', output_is_terminal) << out.errors;
  }
}

// Links make an output name lead to a file the batch reads or writes elsewhere. Opening such an
// output would empty that other file, so the FILE it belongs to must be refused while the others
// are still decoded.
TEST(BatchTest, AnOutputLeadingToAnotherFileOfTheBatchRefusesOnlyItsFile) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> links;  // name -> the file it leads to
    std::vector<std::string> arguments;
    std::string errors;
    // Whether a.map still holds its old text afterwards. It does when a.scn is refused or writes
    // no map, as with -c; it does not when only b.scn is refused, since a.scn is then decoded and
    // its map replaced.
    bool a_map_kept = false;
  };
  const Case cases[] = {
      {"a listing leading to a later FILE",
       {{"a.cod", "b.scn"}},
       {"-q", "a.scn", "b.scn"},
       "terravex: a.scn: Cannot create a.cod: it leads to the scenery file b.scn\n",
       true},
      {"a map leading to an earlier FILE",
       {{"b.map", "a.scn"}},
       {"-q", "a.scn", "b.scn"},
       "terravex: b.scn: Cannot create b.map: it leads to the scenery file a.scn\n"},
      // One file as two FILEs' outputs: both are refused, and neither empties it.
      {"a listing leading to another FILE's map",
       {{"b.cod", "a.map"}},
       {"-q", "a.scn", "b.scn"},
       "terravex: a.scn: Cannot create a.map: it leads to b.cod\n"
       "terravex: b.scn: Cannot create b.cod: it leads to a.map\n",
       true},
      {"listings of two FILEs on standard output", {}, {"-qc", "a.scn", "b.scn"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsole console({});
    MemoryFileSystem fs;
    FixedClock clock(kClock);
    fs.AddFile("a.scn", "\x04\x04");
    fs.AddFile("b.scn", "\x04");
    fs.AddFile("a.map", "old map");
    // The links are added after the files, so their targets b.scn, a.scn and a.map are already
    // there.
    for (const auto& [name, target] : c.links) fs.AddLink(name, target);
    BatchOutcome out = RunArguments(console, fs, clock, c.arguments);
    EXPECT_EQ(out.status, c.errors.empty() ? 0 : 1);
    EXPECT_EQ(out.errors, c.errors);
    // Both sceneries must keep their bytes in each case, whichever output led to them.
    EXPECT_EQ(fs.Contents("a.scn"), "\x04\x04");
    EXPECT_EQ(fs.Contents("b.scn"), "\x04");
    // Comparing two truth values checks both directions: the old map kept where it should be, and
    // replaced where a.scn was decoded.
    EXPECT_EQ(fs.Contents("a.map") == "old map", c.a_map_kept);
  }
}

// Only the map is held, yet the listing must keep its text too. This pins the order of steps: both
// outputs of a FILE are checked before either is emptied, for otherwise a.cod would be lost by the
// time a.map is refused.
TEST(BatchTest, AnOutputAnotherRunHoldsRefusesItsFileBeforeAnythingIsEmptied) {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  fs.AddFile("a.scn", "\x04");
  fs.AddFile("b.scn", "\x04");
  fs.AddFile("a.cod", "being written");
  fs.AddFile("a.map", "its map");
  fs.AddFile("new.svg", "");
  fs.HoldForAnotherRun("a.map");
  BatchOutcome out = RunArguments(console, fs, clock, {"-q", "a.scn", "b.scn"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, "terravex: a.scn: a.map is being written by another run\n");
  EXPECT_EQ(fs.Contents("a.cod"), "being written");
  EXPECT_EQ(fs.Contents("a.map"), "its map");
  // The refusal ends a.scn only; the listing of b.scn shows that the batch went on.
  EXPECT_NE(fs.Contents("b.cod").find("Decode for b"), std::string::npos);
}

TEST(BatchTest, ParentsCreatesTheFoldersBelowTheOutputFolder) {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  fs.AddFile("areas/north/AREA.SCN", "\x04");
  fs.AddFile("areas/AREA.SCN", "\x04");
  // The output folder itself is there beforehand; the folders below it are left for the run to
  // make.
  fs.AddFolder("out");
  BatchOutcome out =
      RunArguments(console, fs, clock,
                   {"-q", "-o", "out/", "--parents", "areas/north/AREA.SCN", "areas/AREA.SCN"});
  EXPECT_EQ(out.status, 0) << out.errors;
  // The whole list is compared in order, so each folder has to come before what lies in it,
  // out/areas is made once though both files need it, and no other file may be left behind.
  EXPECT_EQ(fs.names(),
            (std::vector<std::string>{"areas/north/AREA.SCN", "areas/AREA.SCN", "out", "out/areas",
                                      "out/areas/north", "out/areas/north/AREA.cod",
                                      "out/areas/north/AREA.map", "out/areas/AREA.cod",
                                      "out/areas/AREA.map"}));
  // The header names the FILE as given.
  EXPECT_NE(fs.Contents("out/areas/north/AREA.cod").find("Decode for areas/north/AREA "),
            std::string::npos);
}

// Each way of failing stands between two files that can be decoded. Summaries and messages share
// standard error, so the expected text also fixes their order as the order of the arguments.
TEST(BatchTest, FailingFilesInTheMiddleGetOneMessageEachAndTheOthersAreDecoded) {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  // In these tests a byte 04 decodes as one record of its own, which is how record counts follow
  // from lengths. Here five bytes read from position 2 give 4 records, and the three of last.sc1
  // give 2.
  fs.AddFile("first.scn", std::string(5, '\x04'));
  fs.AddFile("empty.scn", "");
  fs.AddFolder("folder.scn");
  fs.AddFile("guarded.scn", "\x04");
  fs.AddLink("guarded.cod", "guarded.scn");
  fs.AddFile("last.sc1", std::string(3, '\x04'));
  // The option stands after several FILEs and still applies to those before it, so no file may be
  // decoded until all the arguments are read.
  BatchOutcome out = RunArguments(console, fs, clock,
                                  {"first.scn", "missing.scn", "empty.scn", "folder.scn",
                                   "guarded.scn", "-s", "2", "last.sc1"});
  EXPECT_EQ(out.status, 1);
  // The sizes are read from the files after the run, so the summary is checked against what was
  // really written and not against fixed numbers.
  auto bytes = [&](const std::string& name) { return std::to_string(fs.Contents(name).size()); };
  // The start applies to every file: from 2 the SC1 header is not decoded.
  EXPECT_EQ(out.errors,
            "first.cod: " + bytes("first.cod") +
                " bytes, 4 records\n"
                "terravex: missing.scn: not found, or not a regular file\n"
                "terravex: empty.scn: the file is empty\n"
                "terravex: folder.scn: not found, or not a regular file\n"
                "terravex: guarded.scn: Cannot create guarded.cod: it leads to the scenery file\n"
                "last.cod: " +
                bytes("last.cod") + " bytes, 2 records\n");
  EXPECT_EQ(fs.Contents("guarded.scn"), "\x04");
  EXPECT_GT(fs.Contents("last.cod").size(), 300u);
}

// An overflow is reported for its own FILE, and the next one starts afresh with the same start
// position and gets its own message. The listing begun before the failure is left in place.
TEST(BatchTest, OverflowEndsOnlyItsFileKeepingWhatWasWritten) {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  fs.AddFile("a.scn", "\x04");
  fs.AddFile("b.scn", "\x04");
  // The last position decodes one record; the position after it is beyond the 32-bit ones.
  BatchOutcome out = RunArguments(console, fs, clock, {"--start=2147483647", "a.scn", "b.scn"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, "terravex: a.scn: Overflow\nterravex: b.scn: Overflow\n");
  EXPECT_NE(fs.Contents("a.cod").find("Starting @"), std::string::npos);
  EXPECT_NE(fs.Contents("b.cod").find("Starting @"), std::string::npos);
}

// A last record cut short is not a failure: it is counted, the status stays 0 and the summary
// mentions it. The second run shows that -q silences summaries and the bar, even on a terminal,
// but not error messages.
TEST(BatchTest, SummaryNamesStandardOutputAndTheCutLastRecordAndQuietShowsNone) {
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  fs.AddFile("cut.scn", "\x04\x12");  // the line record needs two bytes after the type byte
  MemoryConsole console({});
  BatchOutcome out = RunArguments(console, fs, clock, {"-c", "cut.scn"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.errors,
            "cut.scn to standard output: " + std::to_string(fs.standard_output().size()) +
                " bytes, 2 records, the last cut by the end of the file (its missing "
                "bytes listed as 00)\n");

  MemoryConsole quiet({});
  quiet.set_error_terminal(80);
  out = RunArguments(quiet, fs, clock, {"-q", "cut.scn", "gone.scn"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, "terravex: gone.scn: not found, or not a regular file\n");
}

// ---------------------------------------------------------------------------------------------
// The progress bar.

// The redraws of the bar in what was written to standard error, each up to its clearing.
std::vector<std::string> Draws(const std::string& errors) {
  std::vector<std::string> draws;
  for (std::size_t at = errors.find('\r'); at != std::string::npos;
       at = errors.find('\r', at + 1)) {
    std::size_t end = errors.find("\x1b[K", at);
    draws.push_back(errors.substr(at + 1, end - at - 1));
  }
  return draws;
}

// Time moves by a fixed step at each reading of the clock, so the number of redraws can be worked
// out exactly from the number of readings, without waiting and without knowing how often the
// decoder reads it.
TEST(BatchTest, BarIsDrawnOnATerminalAtMostTenTimesASecondAndClearedBeforeTheSummary) {
  // Counts the readings of the steady clock.
  class CountingClock : public FixedClock {
   public:
    using FixedClock::FixedClock;
    // Counts the reading and leaves the time itself to the fixed clock, so counting does not
    // change what the run sees.
    std::int64_t SteadyNanoseconds() override {
      ++readings;
      return FixedClock::SteadyNanoseconds();
    }
    std::int64_t readings = 0;
  };
  constexpr std::int64_t kTenth = 100'000'000;
  MemoryFileSystem fs;
  fs.AddFile("long.scn", std::string(30'000, '\x04'));  // 30,000 records
  // Nanoseconds between two readings of the clock: from a whole decode in less than a tenth of
  // a second to one reading every second.
  for (std::int64_t step : {100'000, 30'000'000, 1'000'000'000}) {
    SCOPED_TRACE(step);
    MemoryConsole console({});
    console.set_error_terminal(80);
    CountingClock clock(kClock);
    clock.set_steady_step(step);
    ASSERT_EQ(RunArguments(console, fs, clock, {"long.scn"}).status, 0);
    std::vector<std::string> draws = Draws(console.errors());
    // The first draw and the clearing come even when the decode is over within a tenth of a
    // second; the lines below rely on both being there.
    ASSERT_GE(draws.size(), 2u) << console.errors();
    EXPECT_EQ(draws.front(), "long.scn [....................]   0%");
    EXPECT_EQ(draws.back(), "");  // the clearing
    EXPECT_TRUE(EndsWith(console.errors(),
                         "\r\x1b[Klong.cod: " + std::to_string(fs.Contents("long.cod").size()) +
                             " bytes, 30000 records\n"));
    // The first draw, then one whenever a tenth of a second has passed since the last.
    std::int64_t elapsed = (clock.readings - 1) * step;
    // The first draw and the final clearing are not redraws.
    std::int64_t redraws = static_cast<std::int64_t>(draws.size()) - 2;
    // Rounded up, since a redraw can only happen at a reading. A step of 30 ms gives (100 + 30) /
    // 30, less a nanosecond, so 4 readings or 120 ms; a step of 0.1 ms gives 1000, and a step of
    // one second gives 1.
    std::int64_t tenths_per_redraw = (kTenth + step - 1) / step;  // readings between redraws
    // The wait starts again from the reading that caused the last draw, not from the next even
    // tenth. With steps of 30 ms, 101 readings would give 100 / 4 = 25 redraws, where counting
    // even tenths of the 3 seconds would give 30.
    EXPECT_EQ(redraws, (clock.readings - 1) / tenths_per_redraw) << clock.readings;
    EXPECT_LE(redraws, elapsed / kTenth);
    if (redraws > 0) {
      // The very last entry is the clearing, so the last bar with text is the one before it.
      const std::string& last = draws[draws.size() - 2];
      // A redraw has more text after the percentage, ending in the speed, while the first draw
      // stops at 0% because no time has passed to measure a speed.
      EXPECT_NE(last.find("%  "), std::string::npos) << last;
      EXPECT_TRUE(last.ends_with(" B/s") || last.ends_with(" kB/s")) << last;
    }
  }
}

// Each case has a different reason for no bar: no terminal, -q, and a listing on the same
// terminal, which the bar's redraws would overwrite.
TEST(BatchTest, NoBarOffATerminalWhenQuietOrOverAListingOnTheSameTerminal) {
  MemoryFileSystem fs;
  fs.AddFile("a.scn", std::string(600, '\x04'));
  struct Case {
    bool error_terminal;
    bool output_terminal;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {false, false, {"a.scn"}},
      {true, false, {"-q", "a.scn"}},
      {true, true, {"-c", "a.scn"}},
  };
  for (const Case& c : cases) {
    MemoryConsole console({});
    if (c.error_terminal) console.set_error_terminal(80);
    if (c.output_terminal) console.set_output_is_terminal(true);
    FixedClock clock(kClock);
    // With a second between readings a bar would be redrawn at every reading, so one drawn by
    // mistake cannot be missed for want of time. A single carriage return in the errors is enough
    // to fail.
    clock.set_steady_step(1'000'000'000);
    ASSERT_EQ(RunArguments(console, fs, clock, c.arguments).status, 0);
    EXPECT_EQ(console.errors().find('\r'), std::string::npos) << console.errors();
  }
}

// ---------------------------------------------------------------------------------------------
// Names on the terminal.

TEST(BatchTest, ControlBytesInNamesReachATerminalAsQuestionMarksAndAFileAsTheyAre) {
  // Names as a shell's wildcard hands them over from a folder of downloaded files.
  const std::string title = "a\x1b]0;x\x07z";  // sets the window's title
  // BEL can end a title sequence or sound the terminal. This name also gets a link, so it is
  // tested inside a message that names two files.
  const std::string bell = "g\x07";
  MemoryFileSystem fs;
  fs.AddFile(title + ".scn", std::string(5, '\x04'));
  fs.AddFile(bell + ".scn", "\x04");
  fs.AddLink(bell + ".cod", bell + ".scn");
  // The literal is split because a hexadecimal escape takes every hex digit that follows: written
  // in one piece, the 2 would become part of the \x9b escape.
  const std::string csi =
      "c\xc2\x9b"
      "2J";  // U+009B, the CSI control, in UTF-8
  // The first file is decoded, the next two do not exist, and the listing of the last leads to its
  // own scenery. Names thus pass through the bar, a summary and two kinds of error message.
  const std::vector<std::string> arguments = {title + ".scn", "m\x1b[2J.scn", csi + ".scn",
                                              bell + ".scn"};

  MemoryConsole terminal({});
  terminal.set_error_terminal(80);
  FixedClock clock(kClock);
  ASSERT_EQ(RunArguments(terminal, fs, clock, arguments).status, 1);
  // The listing is looked up under the raw name: only the text shown on the terminal is changed,
  // not the name of the file.
  std::string bytes = std::to_string(fs.Contents(title + ".cod").size());
  std::vector<std::string> draws = Draws(terminal.errors());
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.front(), "a?]0;x?z.scn [....................]   0%");
  EXPECT_TRUE(EndsWith(terminal.errors(),
                       "a?]0;x?z.cod: " + bytes +
                           " bytes, 5 records\n"
                           "terravex: m?[2J.scn: not found, or not a regular file\n"
                           "terravex: c?2J.scn: not found, or not a regular file\n"
                           "terravex: g?.scn: Cannot create g?.cod: it leads to the scenery "
                           "file\n"))
      << terminal.errors();
  EXPECT_EQ(terminal.errors().find('\x07'), std::string::npos);
  // The escape byte alone cannot be searched for, because the bar's own clearing uses it; the
  // start of a title sequence can only come from the name.
  EXPECT_EQ(terminal.errors().find("\x1b]"), std::string::npos);

  // The second run uses the same file system, so it writes over the first listing. Same input and
  // clock give the same size, and the count taken above still holds.
  MemoryConsole file({});
  ASSERT_EQ(RunArguments(file, fs, clock, arguments).status, 1);
  EXPECT_EQ(file.errors(), title + ".cod: " + bytes +
                               " bytes, 5 records\n"
                               "terravex: m\x1b[2J.scn: not found, or not a regular file\n"
                               "terravex: " +
                               csi +
                               ".scn: not found, or not a regular file\n"
                               "terravex: " +
                               bell + ".scn: Cannot create " + bell +
                               ".cod: it leads to the scenery file\n");
}

// The headers name the scenery file as it was given, without its extension, wherever -o and
// --parents put the outputs: listings of one file into different folders are the same bytes.
TEST(BatchTest, HeadersNameTheFileAsGivenWhereverTheOutputsGo) {
  // The system's own separator is used because the header must repeat the argument byte for byte.
  const std::string file = std::string("src") + kFolderSeparator + "f1.scn";
  const std::string header = "Decode for src" + std::string(1, kFolderSeparator) + "f1";
  struct Case {
    std::vector<std::string> options;
    std::string listing;  // where the listing is written
  };
  const std::string separator(1, kFolderSeparator);
  const Case cases[] = {
      {{}, "src" + separator + "f1.cod"},
      {{"-o", "out"}, InOut("f1.cod")},
      {{"-o", "other"}, "other" + separator + "f1.cod"},
      {{"-o", "out", "--parents"}, InOut("src" + separator + "f1.cod")},
      {{"-j", "0", "-o", "out"}, InOut("f1.cod")},
  };
  // Holds the listing of the first case, written beside its scenery, which each later case must
  // equal byte for byte.
  std::optional<std::string> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing);
    MemoryConsole console({});
    MemoryFileSystem fs;
    FixedClock clock(kClock);
    fs.AddFolder("src");
    fs.AddFolder("out");
    fs.AddFolder("other");
    fs.AddFile(file, std::string(30, '\x04'));
    std::vector<std::string> arguments = c.options;
    arguments.push_back(file);
    ASSERT_EQ(RunArguments(console, fs, clock, arguments).status, 0) << console.errors();
    std::string listing = fs.Contents(c.listing);
    // Four characters are cut for .cod, so the map is looked for beside its listing: out/f1.cod
    // gives out/f1.map.
    std::string map = fs.Contents(c.listing.substr(0, c.listing.size() - 4) + ".map");
    // The space after the name matters: it shows that the name ends there, with the extension
    // gone.
    EXPECT_NE(listing.find(header + " "), std::string::npos) << listing;
    EXPECT_NE(map.find("Map for src" + separator + "f1 "), std::string::npos) << map;
    if (!first) first = listing;
    EXPECT_EQ(listing, *first);
  }
  // Standard input's header names it by --name, into a folder too.
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  fs.AddFolder("out");
  fs.set_standard_input(std::string(30, '\x04'));
  // The name given for standard input is used in two ways: its last part names the output,
  // out/f1.cod, while the header keeps src/f1. No folder src exists here, so the name is only text
  // and is not opened.
  ASSERT_EQ(RunArguments(console, fs, clock, {"-o", "out", "--name=src/f1.scn", "-"}).status, 0)
      << console.errors();
  EXPECT_NE(fs.Contents(InOut("f1.cod")).find("Decode for src/f1 "), std::string::npos)
      << fs.Contents(InOut("f1.cod"));
}

// ---------------------------------------------------------------------------------------------
// The tab-separated summary.

// A name with a tab, a line end or a backslash keeps its row of nine columns: those bytes are
// escaped as \t, \n, \r and \\, and the escapes read back to the name.
TEST(BatchTest, TabSeparatedSummaryEscapesTabsLineEndsAndBackslashes) {
  struct Case {
    std::string name;
    std::string field;
  };
  const Case cases[] = {
      {"plain.scn", "plain.scn"},
      {"a\tb.scn", "a\\tb.scn"},
      {"a\nb.scn", "a\\nb.scn"},
      {"a\r\nb.scn", "a\\r\\nb.scn"},
      {"a\\tb.scn", "a\\\\tb.scn"},  // a backslash and a t, not a
                                     // tab
      {"\\\t\n.scn", "\\\\\\t\\n.scn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    MemoryConsole console({});
    MemoryFileSystem fs;
    FixedClock clock(kClock);
    fs.AddFile(c.name, std::string(3, '\x04'));
    ASSERT_EQ(RunArguments(console, fs, clock, {"--summary", "--no-listing", c.name}).status, 0);
    std::vector<std::string> lines;
    // Cuts the text at its line ends, counting on the last line being ended too, so that no empty
    // line is added behind it.
    for (std::size_t at = 0, end; at < console.transcript().size(); at = end + 1) {
      end = console.transcript().find('\n', at);
      lines.push_back(console.transcript().substr(at, end - at));
    }
    // The row looked at is the second line. A line end left raw in the name would break the row in
    // two and give a third.
    ASSERT_EQ(lines.size(), 2u) << console.transcript();
    std::vector<std::string> columns;
    // Unlike the lines above, the last column has nothing after it, so the loop runs until no tab
    // is found and still keeps that last piece.
    for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
      end = lines[1].find('\t', at);
      columns.push_back(lines[1].substr(at, end == std::string::npos ? end : end - at));
    }
    // A raw tab in the name would make a tenth column and shift the others.
    ASSERT_EQ(columns.size(), 9u) << lines[1];
    EXPECT_EQ(columns[0], c.field);
    EXPECT_EQ(columns[1], "04");
    // Read back as a reader of the format does.
    std::string read;
    // Reading goes from left to right and takes an escape as a pair. In a\\tb the first backslash
    // takes the second with it and the t stays a letter; replacing every \t in the text first
    // would turn it into a tab.
    for (std::size_t i = 0; i < columns[0].size(); ++i) {
      if (columns[0][i] != '\\') {
        read += columns[0][i];
        continue;
      }
      char escaped = columns[0][++i];
      // Any letter other than t, n and r stands for itself, which is how a doubled backslash
      // becomes one.
      read += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    EXPECT_EQ(read, c.name);
  }
}

}  // namespace
}  // namespace terravex
