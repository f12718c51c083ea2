// The comparison of two scenery files, `terravex --diff`: small hand-made pairs with the whole
// report, the statuses, the options it takes, and generated pairs with known edits whose
// comparison names exactly those edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "output/compared_walk.h"
#include "output/record_diff.h"
#include "output/record_store.h"
#include "output/scenery_diff.h"
#include "support/diff_pairs.h"
#include "support/listing_text.h"
#include "testkit/decode_fixture.h"
#include "testkit/memory_platform.h"
#include "testkit/scenery_edits.h"
#include "testkit/scenery_generator.h"

namespace terravex {
namespace {

using testkit::FixedClock;
using testkit::HexBytes;
using testkit::MemoryConsole;
using testkit::MemoryFileSystem;

using testkit::kBase;
using testkit::kRange;
using testkit::kRunway;
using testkit::kTag;
using testkit::kTen;
using testkit::kThreeB;
using testkit::kVor;
using testkit::kVorMoved;

// What one run leaves behind: the exit status, the whole of standard output and the whole of the
// error text. Keeping the two streams apart lets a test show that a message did not land in the
// report.
struct Outcome {
  int status;
  std::string report;
  std::string errors;
};

// Runs the whole command line on two files held in memory, so option parsing, reading and writing
// are all covered. The options go between --diff and the names, and OLD is always put before NEW.
// The names can be changed because they appear in the report's first two lines. Nothing is checked
// here: a run that fails comes back as an Outcome for the caller to judge.
Outcome Diff(const std::string& old_bytes, const std::string& new_bytes,
             std::vector<std::string> options = {}, std::string old_name = "old.scn",
             std::string new_name = "new.scn") {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  fs.AddFile(old_name, old_bytes);
  fs.AddFile(new_name, new_bytes);
  std::vector<std::string> arguments = {"--diff"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(old_name);
  arguments.push_back(new_name);
  // The views point into the strings of arguments, so they are made after the last push_back.
  // Growing the vector later could move its strings and leave the views dangling.
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  int status = RunCommandLine(views, console, fs, clock);
  return {status, fs.standard_output(), console.errors()};
}

// A pair of files and the exact report expected of it. There is no field for the status, because
// the two files of each pair differ and the loop below expects 1 for them all.
struct Case {
  std::string what;
  std::string old_bytes;
  std::string new_bytes;
  std::vector<std::string> options;
  std::string report;
};

// The reports are compared as whole strings, so spacing, heading order and the final newline all
// count. A change to the layout of a listing line has to be carried into each case that shows such
// a line.
TEST(DiffTest, HandMadePairsGiveTheirWholeReport) {
  // In a heading such as "@@ OLD $7 +2 NEW $7 +0 @@" the places are hexadecimal, count from 1, and
  // are followed by a number of records, not bytes. Lines with '-' or '<' carry the old file's
  // position, the others the new one's. In the block move, tag and range (12 bytes) leave old
  // position 7. In the new file they follow runway, VOR and ten, 6 + 11 + 5 = 22 bytes, and so
  // begin at 23, $17.
  const Case cases[] = {
      {"one record inserted",
       kBase,
       kRunway + kTag + kRange + HexBytes("0F 11 22 33 44 55") + kVor + kTen + kThreeB,
       {},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $1 +6 NEW $1 +7 @@\n"
       "       1  $1      | 03 BE 80 03 31 D2                         | Runway 27 / 45  3000 X 163 "
       "ft\n"
       "       7  $7      | 0F C0 A5 B9 2E BA                         | ?0F?\n"
       "      13  $D      | A0 02 23 FC FF 0A                         | ?A0?  = 15395   to 19198\n"
       "+     19  $13     | 0F 11 22 33 44 55                         | ?0F?\n"
       "      25  $19     | 1D 50 17 00 98 AF FC 00 6F 99 03          | VOR     Freq 0117.5 at "
       "17304.4336 N  15535.5938 E\n"
       "      36  $24     | 10 B8 3F 26 97                            | ?10?\n"
       "      41  $29     | 3B 88 E3 9E AF                            | ?3B?\n"},
      {"one record removed",
       kBase,
       kRunway + kTag + kRange + kTen + kThreeB,
       {},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $1 +6 NEW $1 +5 @@\n"
       "       1  $1      | 03 BE 80 03 31 D2                         | Runway 27 / 45  3000 X 163 "
       "ft\n"
       "       7  $7      | 0F C0 A5 B9 2E BA                         | ?0F?\n"
       "      13  $D      | A0 02 23 FC FF 0A                         | ?A0?  = 15395   to 19198\n"
       "-     19  $13     | 1D 50 17 00 98 AF FC 00 6F 99 03          | VOR     Freq 0117.5 at "
       "17304.4336 N  15535.5938 E\n"
       "      19  $13     | 10 B8 3F 26 97                            | ?10?\n"
       "      24  $18     | 3B 88 E3 9E AF                            | ?3B?\n"},
      {"one field changed",
       kBase,
       kRunway + kTag + kRange + kVorMoved + kTen + kThreeB,
       {"-U", "1"},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $D +3 NEW $D +3 @@\n"
       "      13  $D      | A0 02 23 FC FF 0A                         | ?A0?  = 15395   to 19198\n"
       "-     19  $13     | 1D 50 17 00 98 AF FC 00 6F 99 03          | VOR     Freq 0117.5 at "
       "17304.4336 N  15535.5938 E\n"
       "+     19  $13     | 1D 50 17 00 98 AF FC 00 6F 99 04          | VOR     Freq 0117.5 at "
       "17560.4336 N  15535.5938 E\n"
       "! 1D vor-ils at $13: north 17304.4336003661 -> 17560.4336003661 units\n"
       "      30  $1E     | 10 B8 3F 26 97                            | ?10?\n"},
      {"a frequency changed below the listing's digits",
       kVor,
       HexBytes("1D 55 17 00 98 AF FC 00 6F 99 03"),
       {},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $1 +1 NEW $1 +1 @@\n"
       "-      1  $1      | 1D 50 17 00 98 AF FC 00 6F 99 03          | VOR     Freq 0117.5 at "
       "17304.4336 N  15535.5938 E\n"
       "+      1  $1      | 1D 55 17 00 98 AF FC 00 6F 99 03          | VOR     Freq 0117.5 at "
       "17304.4336 N  15535.5938 E\n"
       "! 1D vor-ils at $1: frequency 117.5 -> 117.55 MHz\n"},
      {"a block moved",
       kBase,
       kRunway + kVor + kTen + kTag + kRange + kThreeB,
       {"-U", "0"},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $7 +2 NEW $7 +0 @@\n"
       "! 2 records moved to NEW $17\n"
       "<      7  $7      | 0F C0 A5 B9 2E BA                         | ?0F?\n"
       "<     13  $D      | A0 02 23 FC FF 0A                         | ?A0?  = 15395   to 19198\n"
       "@@ OLD $23 +0 NEW $17 +2 @@\n"
       "! 2 records moved from OLD $7\n"
       ">     23  $17     | 0F C0 A5 B9 2E BA                         | ?0F?\n"
       ">     29  $1D     | A0 02 23 FC FF 0A                         | ?A0?  = 15395   to "
       "19198\n"},
      {"a type changed",
       kBase,
       kRunway + kTag + kRange + kVor + HexBytes("3B B8 3F 26 97") + kThreeB,
       {"-U", "1"},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $13 +3 NEW $13 +3 @@\n"
       "      19  $13     | 1D 50 17 00 98 AF FC 00 6F 99 03          | VOR     Freq 0117.5 at "
       "17304.4336 N  15535.5938 E\n"
       "-     30  $1E     | 10 B8 3F 26 97                            | ?10?\n"
       "+     30  $1E     | 3B B8 3F 26 97                            | ?3B?\n"
       "      35  $23     | 3B 88 E3 9E AF                            | ?3B?\n"},
      {"an unknown byte inserted",
       kBase,
       kRunway + HexBytes("78") + kTag + kRange + kVor + kTen + kThreeB,
       {"-U", "1"},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $1 +2 NEW $1 +3 @@\n"
       "       1  $1      | 03 BE 80 03 31 D2                         | Runway 27 / 45  3000 X 163 "
       "ft\n"
       "+      7  $7      | 78\n"
       "       8  $8      | 0F C0 A5 B9 2E BA                         | ?0F?\n"},
      {"empty against records",
       "",
       kRunway + kTag,
       {},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $1 +0 NEW $1 +2 @@\n"
       "+      1  $1      | 03 BE 80 03 31 D2                         | Runway 27 / 45  3000 X 163 "
       "ft\n"
       "+      7  $7      | 0F C0 A5 B9 2E BA                         | ?0F?\n"},
      {"records against empty",
       kRunway,
       "",
       {},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $1 +1 NEW $1 +0 @@\n"
       "-      1  $1      | 03 BE 80 03 31 D2                         | Runway 27 / 45  3000 X 163 "
       "ft\n"},
      {"changes far apart make two hunks",
       kBase + kBase,
       kTag + kRange + kVor + kTen + kThreeB + kRunway + kTag + kRange + kVor + kTen,
       {"-U", "1"},
       "--- old.scn\n"
       "+++ new.scn\n"
       "@@ OLD $1 +2 NEW $1 +1 @@\n"
       "-      1  $1      | 03 BE 80 03 31 D2                         | Runway 27 / 45  3000 X 163 "
       "ft\n"
       "       1  $1      | 0F C0 A5 B9 2E BA                         | ?0F?\n"
       "@@ OLD $45 +2 NEW $3F +1 @@\n"
       "      63  $3F     | 10 B8 3F 26 97                            | ?10?\n"
       "-     74  $4A     | 3B 88 E3 9E AF                            | ?3B?\n"},
      {"counts by type",
       kBase,
       kRunway + HexBytes("78") + kTag + kRange + kVorMoved + kThreeB,
       {"--stat"},
       "type                      removed    added  changed    moved\n"
       "10 tag-10                       1        0        0        0\n"
       "1D vor-ils                      0        0        1        0\n"
       "78 unknown                      0        1        0        0\n"
       "total                           1        1        1        0\n"},
  };
  // Several rows turn on small differences. Frequency bytes 50 and 55 both list as 0117.5, so the
  // note line alone tells 117.5 from 117.55. A record whose type byte changes, 10 to 3B, is a
  // removal and an addition without a note, since the two share no type whose fields could be
  // paired. With --stat the table takes the place of the hunks.
  for (const Case& c : cases) {
    Outcome out = Diff(c.old_bytes, c.new_bytes, c.options);
    EXPECT_EQ(out.report, c.report) << c.what;
    // A difference gives status 1 with --stat as well as with the full report, so a script can
    // rely on the status whichever form it asks for.
    EXPECT_EQ(out.status, 1) << c.what;
    EXPECT_EQ(out.errors, "") << c.what;
  }
}

// Both edits keep the file's length, so each header item stands at the same position in both files
// and is told as one change with a note. With -U 0 no unchanged item is shown between them, which
// leaves two separate hunks.
TEST(DiffTest, ChangedSc1HeaderItemsPairByTheirPlace) {
  // The expected text below holds the bytes and the description that this kind, size and seed
  // produce. Changing any of the three means writing the report anew.
  std::string old_file = testkit::GenerateScenery(testkit::SceneryFileKind::Sc1, 120, 5);
  std::string new_file = old_file;
  // Index 2 is position 3 in the report, which counts from 1. The byte goes from 0C to 0D, hence
  // 12 -> 13 in the note.
  new_file[2] = static_cast<char>(new_file[2] + 1);       // the index table's count
  // The description begins at position 43, index 42, so index 60 is its nineteenth byte, a space
  // after the text. Flipping the lowest bit turns 20 into 21, a '!'. The note drops the padding at
  // the end but keeps the two spaces before the '!', which are now inside the text.
  new_file[60] = static_cast<char>(new_file[60] ^ 0x01);  // a character of the description
  Outcome out = Diff(old_file, new_file, {"-U", "0"}, "old.sc1", "new.sc1");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.report,
            "--- old.sc1\n"
            "+++ new.sc1\n"
            "@@ OLD $3 +1 NEW $3 +1 @@\n"
            "-      3  $3      | 0C 00                                     | :1 Index Tabl 12\n"
            "+      3  $3      | 0D 00                                     | :1 Index Tabl 13\n"
            "! header item at $3: index_1 12 -> 13\n"
            "@@ OLD $2B +1 NEW $2B +1 @@\n"
            "-     43  $2B     | 53 79 6E 74 68 65 74 69 63 20 76 61 6C 6C 65 79 20 20 20 20 20 20 "
            "20 20 20 20 20 20 20 20 20 | Description - S y n t h e t i c   v a l l e y\n"
            "+     43  $2B     | 53 79 6E 74 68 65 74 69 63 20 76 61 6C 6C 65 79 20 20 21 20 20 20 "
            "20 20 20 20 20 20 20 20 20 | Description - S y n t h e t i c   v a l l e y     !\n"
            "! header item at $2B: description Synthetic valley -> Synthetic valley  !\n");
}

// Status 0 means the files are the same, 1 that they differ and 2 that the comparison could not be
// made. The case for 1 is checked with each hand-made pair above.
TEST(DiffTest, StatusesAreThoseOfDiffAndCmp) {
  Outcome same = Diff(kBase, kBase);
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.report, "");
  EXPECT_EQ(same.errors, "");
  // Equal files give no output with --stat either: not even the table's heading or a total line of
  // zeros.
  Outcome same_stat = Diff(kBase, kBase, {"--stat"});
  EXPECT_EQ(same_stat.status, 0);
  EXPECT_EQ(same_stat.report, "");

  // This run is set up by hand because Diff adds both of its files, and here NEW must be absent.
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  fs.AddFile("old.scn", kBase);
  std::vector<std::string_view> missing = {"--diff", "old.scn", "gone.scn"};
  EXPECT_EQ(RunCommandLine(missing, console, fs, clock), 2);
  EXPECT_EQ(console.errors(),
            "terravex: gone.scn: not found, or not a regular file (a pipe is read as -, standard "
            "input)\n");
  // OLD can be read, yet nothing of it reaches standard output. A reader of the output alone does
  // not get half a report when the other file is missing.
  EXPECT_EQ(fs.standard_output(), "");
}

// These cases stop at ParseCommandLine, so no file needs to exist: each refusal is decided from
// the words alone.
TEST(DiffTest, OptionsThatDoNotFitAreUsageErrors) {
  struct Usage {
    std::vector<std::string_view> arguments;
    std::string error;
  };
  // The messages name an option by its long form even where the short one was typed: -c is
  // reported as --stdout and -U as --unified. The word after -U is taken as its value even if it
  // begins with a dash, so "-1" is a bad number and not an unknown option.
  const Usage cases[] = {
      {{"--diff", "a.scn"}, "--diff takes OLD and NEW, not 1 FILE"},
      {{"--diff", "a.scn", "b.scn", "c.scn"}, "--diff takes OLD and NEW, not 3 FILEs"},
      {{"--diff", "-c", "a.scn", "b.scn"},
       "--diff cannot be used with --stdout: it compares two files, it does not list them"},
      {{"--diff", "--summary", "a.scn", "b.scn"},
       "--diff cannot be used with --summary: it compares two files, it does not list them"},
      {{"--diff", "--html", "a.scn", "b.scn"},
       "--diff writes its page into the file named: give --html=FILE.html, or --html=- for "
       "standard output"},
      {{"--diff", "--html=-", "--stat", "a.scn", "b.scn"},
       "--html=- writes the page to standard output in place of the report: give "
       "--html=FILE.html to have the counts as well"},
      {{"--diff", "--html=-", "--format=jsonl", "a.scn", "b.scn"},
       "--html=- writes the page to standard output in place of the report: give "
       "--html=FILE.html to have the JSON Lines as well"},
      {{"-U", "2", "a.scn"}, "--unified needs --diff: it is an option of the comparison"},
      {{"--stat", "a.scn"}, "--stat needs --diff: it is an option of the comparison"},
      {{"--diff", "-U", "x", "a.scn", "b.scn"},
       "bad number of records 'x' for --unified (a whole number)"},
      {{"--diff", "-U", "-1", "a.scn", "b.scn"},
       "bad number of records '-1' for --unified (a whole number)"},
      {{"--diff", "-", "-"}, "standard input (the FILE -) can be read only once"},
      {{"--diff", "--stat", "--format=jsonl", "a", "b"},
       "--stat cannot be used with --format=jsonl: its last object holds the counts"},
      {{"--diff", "--rebuild", "a", "b"},
       "--rebuild cannot be used with --diff: it writes the bytes back, not a listing"},
  };
  for (const Usage& c : cases) {
    Command command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.action, Command::Action::UsageError) << c.error;
    EXPECT_EQ(command.error, c.error);
  }
  // The accepted counterpart: the number joined to -U, --stat beside it, and a file type given
  // with -t. It shows that the refusals above come from particular combinations and not from these
  // options as such.
  Command fits = ParseCommandLine({"--diff", "-U5", "--stat", "-t", "sc1", "a", "b"});
  // ASSERT stops the test here if parsing failed, since the options of a refused command say
  // nothing; the parser's own message is then printed.
  ASSERT_EQ(fits.action, Command::Action::Decode) << fits.error;
  EXPECT_TRUE(fits.options.diff);
  EXPECT_TRUE(fits.options.diff_stat);
  EXPECT_EQ(fits.options.diff_context, 5u);
}

// The records of a file as the comparison's first walk keeps them.
RecordStore Walked(const std::string& bytes) {
  // Both files go through as SCN, which fits the generated pair below. The records are not
  // described: CompareRecords works on what the first walk keeps, without text or fields.
  return FirstWalk(bytes, SceneryKind::Scn);
}

// The generator's plan gives each record's place and length, so the edits are made at true record
// edges and the right answer is known beforehand. The comparison must find these three entries and
// no others in a file of about 300,000 bytes.
TEST(DiffTest, AGeneratedPairNamesExactlyItsEdits) {
  std::vector<testkit::PlannedRecord> plan;
  const std::string old_file = testkit::GenerateScenery(
      {.kind = testkit::SceneryFileKind::Valid, .size = 300'000, .seed = 7}, &plan);
  // Three records far apart, each unlike its neighbours: one removed, one copied in after
  // another, and one whose last byte changes (a fixed-length record, so its length stays).
  auto record_bytes = [&](std::size_t k) {
    return old_file.substr(plan[k].offset, plan[k].length);
  };
  // A record equal to its neighbour would make the answer ambiguous: removing either of two equal
  // records leaves the same bytes, and the comparison could rightly name the other. The test reads
  // records k - 1 and k + 1, so k must be neither the first nor the last; the searches begin well
  // inside the plan for that reason.
  auto usable = [&](std::size_t k) {
    return !plan[k].unknown && plan[k].length >= 3 && record_bytes(k) != record_bytes(k - 1) &&
           record_bytes(k) != record_bytes(k + 1);
  };
  std::size_t removed = plan.size() / 5;
  while (!usable(removed)) ++removed;
  std::size_t changed = plan.size() / 2;
  while (!usable(changed) || !testkit::ChangeableRecord(old_file, plan, changed)) ++changed;
  std::size_t after = plan.size() * 4 / 5;
  testkit::SceneryEdits edits;
  edits.removed = {removed};
  edits.changed = {changed};
  // The pair is the record to copy and the record it goes after. The source stays where it was, so
  // the copy counts as Added and not as Moved.
  edits.copied = {{changed + 7, after}};
  const std::string new_file = testkit::EditedScenery(old_file, plan, edits);
  // Their places in the new file's records, one record fewer before them.
  const std::size_t changed_at = changed - 1;
  // One removal before it and the copy's place after its neighbour cancel out. With removed 200,
  // changed 500 and after 800, the changed record is number 499 in the new file, record 800
  // becomes 799, and the copy is 800.
  const std::size_t added_at = after;

  RecordStore old_records = Walked(old_file);
  RecordStore new_records = Walked(new_file);
  // The plan's numbers serve as record numbers below, which holds only if the walk splits the file
  // into as many records as were planned.
  ASSERT_EQ(old_records.size(), plan.size());
  std::vector<DiffEntry> found;
  for (const DiffEntry& entry : CompareRecords(old_records, new_records)) {
    if (entry.kind != EntryKind::Equal) found.push_back(entry);
  }
  // The numbers are the place in the old file, the place in the new file, and the count of records
  // on each side. A side without records still has a place: the addition stands before old record
  // after + 1, with a count of 0 there.
  const std::vector<DiffEntry> expected = {
      {EntryKind::Removed, removed, removed, 1, 0},
      {EntryKind::Changed, changed, changed_at, 1, 1},
      {EntryKind::Added, after + 1, added_at, 0, 1},
  };
  EXPECT_EQ(found, expected);
}

// Every key of both sides in one run, in order, and the equal runs equal.
void ExpectCovers(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                  const std::vector<DiffRun>& runs) {
  // The next key not yet covered on each side. Each run must start exactly at both, so a gap, an
  // overlap or runs out of order fail at once.
  std::size_t i = 0;
  std::size_t j = 0;
  for (const DiffRun& run : runs) {
    ASSERT_EQ(run.old_at, i);
    ASSERT_EQ(run.new_at, j);
    for (std::size_t k = 0; k < run.count; ++k) {
      if (run.op == DiffOp::Equal) {
        EXPECT_EQ(a[i + k], b[j + k]);
      }
    }
    // An equal run moves both sides on, a removed run the old side alone and an added run the new
    // side alone.
    if (run.op != DiffOp::Added) i += run.count;
    if (run.op != DiffOp::Removed) j += run.count;
  }
  // Without these two checks a list that stopped early, even an empty one, would pass.
  EXPECT_EQ(i, a.size());
  EXPECT_EQ(j, b.size());
}

// The expected number is the length of both sides less twice their longest common subsequence. For
// 0 1 0 1 and 1 0 1 0 that subsequence has three keys, so 4 + 4 - 6 = 2 edits.
TEST(AlignKeysTest, StretchesWithoutAnchorsTakeTheShortestScript) {
  struct Keys {
    std::vector<std::uint32_t> a, b;
    std::size_t edits;  // the fewest removals and additions that turn a into b
  };
  const Keys cases[] = {
      {{0, 1, 0, 1}, {1, 0, 1, 0}, 2},
      {{0, 0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}, 3},
      {{}, {0, 1}, 2},
      {{0, 1}, {}, 2},
      {{2, 2, 2}, {2, 2}, 1},
      {{0, 1, 2, 0, 1, 2}, {2, 1, 0, 2, 1, 0}, 6},
  };
  for (const Keys& c : cases) {
    // The last argument is one more than the largest key in the table, 2; the long test below
    // passes 4 for keys 0 to 3.
    std::vector<DiffRun> runs = AlignKeys(c.a, c.b, 3);
    ExpectCovers(c.a, c.b, runs);
    std::size_t edits = 0;
    // Keys are counted, not runs: a removed run of two keys is two edits. The total means
    // something only together with ExpectCovers, which proves that the runs really turn a into b.
    for (const DiffRun& run : runs) edits += run.op == DiffOp::Equal ? 0 : run.count;
    EXPECT_EQ(edits, c.edits) << ::testing::PrintToString(c.a) << ::testing::PrintToString(c.b);
  }
}

TEST(AlignKeysTest, ALongStretchOfRepeatsWithoutAnchorsStaysWhole) {
  // Keys that repeat all through, with every other one changed: too costly to align exactly,
  // so removed whole and added whole, and still a cover of both sides.
  std::vector<std::uint32_t> a(40'000);
  std::vector<std::uint32_t> b(40'000);
  for (std::size_t k = 0; k < a.size(); ++k) {
    a[k] = static_cast<std::uint32_t>(k % 4);
    // While a repeats 0 1 2 3, b repeats 0 3 3 2 2 1 1 0. Each key occurs 10,000 times on either
    // side, so none is unique and could fix a place.
    b[k] = static_cast<std::uint32_t>((k * 3 + k / 2) % 4);
  }
  std::vector<DiffRun> runs = AlignKeys(a, b, 4);
  // What is asked for is a valid cover; the number of edits is not pinned, since the shortest
  // script is not promised for a stretch like this.
  ExpectCovers(a, b, runs);
}

// The fields whose meaning is not known (byte_3, content...) are left out: their bytes stand on
// the line already, and a change of them shows there once.
TEST(RecordLinesTest, EachRecordIsItsBytesTypeAndFieldsWithoutItsPosition) {
  // The file mixes records with fields and records without: the unknown byte and tag-10 end at
  // their type, with no colon. No line holds a position, so a record that merely moved along keeps
  // its text, which is what a line comparison such as git's needs.
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  fs.AddFile("base.scn", kRunway + HexBytes("78") + kVor + kTen);
  std::vector<std::string_view> arguments = {"--textconv", "base.scn"};
  EXPECT_EQ(RunCommandLine(arguments, console, fs, clock), 0);
  EXPECT_EQ(fs.standard_output(),
            "03 BE 80 03 31 D2                          | runway: direction 190, "
            "length 3000, width_units 49, number 27, opposite_number 45, width 163\n"
            "78                                         | unknown\n"
            "1D 50 17 00 98 AF FC 00 6F 99 03           | vor-ils: frequency 117.5, "
            "east 15535.5937590599, north 17304.4336003661, station VOR\n"
            "10 B8 3F 26 97                             | tag-10\n");
  EXPECT_EQ(console.errors(), "");

  // Each refusal again comes from parsing alone. When --textconv and --diff are given together,
  // the message is worded from the side of --diff.
  const std::pair<std::vector<std::string_view>, std::string> refused[] = {
      {{"--textconv", "a.scn", "b.scn"}, "--textconv takes one FILE, not 2"},
      {{"--textconv", "-c", "a.scn"},
       "--textconv cannot be used with --stdout: it writes the records of one FILE as lines for "
       "git"},
      {{"--textconv", "--diff", "a.scn", "b.scn"},
       "--diff cannot be used with --textconv: it compares two files, it does not list them"},
  };
  for (const auto& [words, error] : refused) {
    Command command = ParseCommandLine(words);
    EXPECT_EQ(command.action, Command::Action::UsageError) << error;
    EXPECT_EQ(command.error, error);
  }
}

// Describing a chosen run must give the same text as describing the file from its start, even
// where a record's description depends on what came before it. Both kinds are tried because an SC1
// file opens with header items that an SCN file does not have.
TEST(ComparedWalkTest, RunsDescribedFromTheirSavedStateMatchTheWholeWalk) {
  for (testkit::SceneryFileKind kind :
       {testkit::SceneryFileKind::Valid, testkit::SceneryFileKind::Sc1}) {
    const SceneryKind scenery =
        kind == testkit::SceneryFileKind::Sc1 ? SceneryKind::Sc1 : SceneryKind::Scn;
    const std::string bytes = testkit::GenerateScenery(kind, 200'000, 21);
    RecordStore whole = FirstWalk(bytes, scenery);
    // Every record is wanted here, so this store is the reference. The second store comes from a
    // walk of its own, so none of these descriptions can be carried over into it.
    DescribeRecords(whole, scenery, std::vector<bool>(whole.size(), true));
    // Runs of one, two and five records here and there, each started afresh.
    RecordStore some = FirstWalk(bytes, scenery);
    std::vector<bool> wanted(some.size());
    // The three terms give single records, pairs and runs of five, which sometimes touch or
    // overlap: records 0 to 4 are one run, then come 13, 26, and 29 with 30. The gaps between them
    // force a fresh start at each run.
    for (std::size_t i = 0; i < wanted.size(); ++i)
      wanted[i] = i % 13 == 0 || i % 29 < 2 || i % 97 < 5;
    DescribeRecords(some, scenery, wanted);
    ASSERT_EQ(some.size(), whole.size());
    std::size_t compared = 0;
    for (std::size_t i = 0; i < some.size(); ++i) {
      ASSERT_TRUE(whole.described(i)) << i;
      // Records that were not asked for are passed over: whether they are described as well is
      // left open.
      if (!wanted[i]) continue;
      ASSERT_TRUE(some.described(i)) << i;
      EXPECT_EQ(some.record(i).text, whole.record(i).text) << i;
      EXPECT_EQ(some.record(i).bytes, whole.record(i).bytes) << i;
      std::vector<StoredField> a = some.fields(i);
      std::vector<StoredField> b = whole.fields(i);
      // The counts must agree before the loop indexes both lists by the same k.
      ASSERT_EQ(a.size(), b.size()) << i;
      for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].written, b[k].written) << i;
      ++compared;
    }
    // Guards against a test that compares nothing. The pattern picks about 18 records in 100, so a
    // tenth is passed with room to spare, while an empty store fails because 0 is not greater than
    // 0.
    EXPECT_GT(compared, some.size() / 10);
  }
}

}  // namespace
}  // namespace terravex
