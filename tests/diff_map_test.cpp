// The map of a comparison, `terravex --diff OLD NEW --map=FILE.svg`: small hand-made pairs whose
// marks carry exactly the changes of their records, each change's sign and key row, and the
// option's rules with --diff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "map/map_drawing.h"
#include "output/compared_walk.h"
#include "output/diff_page.h"
#include "output/diff_report.h"
#include "output/scenery_diff.h"
#include "support/listing_text.h"
#include "testkit/memory_platform.h"

namespace terravex {
namespace {

using testkit::FixedClock;
using testkit::HexBytes;
using testkit::MemoryConsole;
using testkit::MemoryFileSystem;

// Records without marks, and three VORs at three places.
const std::string kRunway = HexBytes("03 BE 80 03 31 D2");
const std::string kTag = HexBytes("0F C0 A5 B9 2E BA");
const std::string kTen = HexBytes("10 B8 3F 26 97");
const std::string kVorA = HexBytes("1D 50 17 00 98 AF FC 00 6F 99 03");
const std::string kVorB = HexBytes("1D 50 17 00 98 AF FC 00 6F 99 04");
const std::string kVorC = HexBytes("1D 50 17 00 98 AF FC 00 6F 99 05");

struct MapRun {
  int status;
  std::string svg;
  std::string report;
};

MapRun DiffMap(const std::string& old_bytes, const std::string& new_bytes) {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  fs.AddFile("old.scn", old_bytes);
  fs.AddFile("new.scn", new_bytes);
  std::vector<std::string_view> arguments = {"--diff", "--map=d.svg", "old.scn", "new.scn"};
  int status = RunCommandLine(arguments, console, fs, clock);
  EXPECT_EQ(console.errors(), "");
  return {status, fs.Contents("d.svg"), fs.standard_output()};
}

// Each mark's group in the plot as "classes@position: title", in the order drawn.
std::vector<std::string> MarkGroups(const std::string& svg) {
  const std::string open = "<g class=\"", at = "\" data-at=\"", title = "\"><title>";
  std::vector<std::string> found;
  for (size_t start = svg.find(open); start != std::string::npos;
       start = svg.find(open, start + 1)) {
    const size_t classes = start + open.size();
    const size_t at_pos = svg.find(at, classes);
    const size_t line_end = svg.find('\n', classes);
    if (at_pos == std::string::npos || at_pos > line_end) continue;
    const size_t digits = at_pos + at.size();
    const size_t title_pos = svg.find(title, digits);
    if (title_pos == std::string::npos || title_pos > line_end) continue;
    const std::string position = svg.substr(digits, title_pos - digits);
    if (position.empty() || position.find_first_not_of("0123456789") != std::string::npos) continue;
    const size_t text = title_pos + title.size();
    found.push_back(svg.substr(classes, at_pos - classes) + "@" + position + ": " +
                    svg.substr(text, line_end - text));
  }
  return found;
}

TEST(DiffMapTest, EachMarkCarriesItsRecordsChange) {
  struct Case {
    std::string what;
    std::string old_bytes;
    std::string new_bytes;
    int status;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {"the same file",
       kRunway + kVorA,
       kRunway + kVorA,
       0,
       {"vor same@7: The same in both files"}},
      {"a VOR inserted",
       kRunway + kVorA + kTen,
       kRunway + kVorA + kVorC + kTen,
       1,
       {"vor same@7: The same in both files", "vor added@18: Added in the new file"}},
      {"a VOR removed",
       kRunway + kVorA + kVorC + kTen,
       kRunway + kVorC + kTen,
       1,
       {"vor same@7: The same in both files", "vor removed@7: Removed from the old file"}},
      {"a VOR changed in place",
       kTag + kVorA + kTen,
       kTag + kVorB + kTen,
       1,
       {"vor changed@7: Changed: as it is in the new file",
        "vor changed-from@7: Changed: as it was in the old file"}},
      {"two VORs moved after a record",
       kRunway + kVorA + kVorB + kTag + kTen,
       kRunway + kTag + kTen + kVorA + kVorB,
       1,
       {"vor moved@18: Moved: elsewhere in the new file",
        "vor moved@29: Moved: elsewhere in the new file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapRun run = DiffMap(c.old_bytes, c.new_bytes);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(MarkGroups(run.svg), c.groups);
  }
}

TEST(DiffMapTest, ChangesHaveSignsAndKeyRowsOfTheirOwn) {
  MapRun run = DiffMap(kRunway + kVorA + kTen, kRunway + kVorB + kTen + kVorC);
  // Each change that occurs has its sign at its mark, and a key row with its count and sign.
  for (std::string_view change : {"changed", "changed-from", "added"}) {
    SCOPED_TRACE(std::string(change));
    std::string sign = "xlink:href=\"#plot-sign-" + std::string(change) + "\"";
    EXPECT_NE(run.svg.find(sign), std::string::npos);
    EXPECT_NE(run.svg.find("<use class=\"sign\" xlink:href=\"#sign-" + std::string(change) + "\""),
              std::string::npos);
  }
  EXPECT_NE(run.svg.find(">Changed: as it is (diamond)</text>"), std::string::npos);
  // No sign stands for a change that does not occur; the pale marks have none.
  EXPECT_EQ(run.svg.find("<use class=\"sign\" xlink:href=\"#plot-sign-moved\""), std::string::npos);
  EXPECT_EQ(run.svg.find("<use class=\"sign\" xlink:href=\"#plot-sign-removed\""),
            std::string::npos);
  EXPECT_NE(run.svg.find("<title>Changes from old.scn to new.scn</title>"), std::string::npos);
  // The report on standard output is the one written without the map.
  EXPECT_EQ(run.report.rfind("--- old.scn\n+++ new.scn\n@@ ", 0), 0u);
}

TEST(DiffMapTest, TheMapOfAComparisonIsNamed) {
  Command command = ParseCommandLine({"--diff", "--map", "a.scn", "b.scn"});
  EXPECT_EQ(command.action, Command::Action::UsageError);
  EXPECT_EQ(command.error, "--diff draws its map into the file named: give --map=FILE.svg");
  EXPECT_EQ(ParseCommandLine({"--diff", "--map=d.svg", "a.scn", "b.scn"}).action,
            Command::Action::Decode);
}

// The comparison's page: in the file --html names beside the report, or (--html=-) on standard
// output in place of it; through the output set (a page and a map of one file are refused, nothing
// written); and the files' names in it only as escaped JSON.
TEST(DiffMapTest, ThePageGoesWhereItIsNamedAndEscapesTheNames) {
  const std::string old_name = "<b>&old.scn";
  struct Case {
    std::vector<std::string_view> options;
    int status;
    std::string page_file;  // empty: the page is standard output
    std::string report_start;
    std::string errors;
  };
  const Case cases[] = {
      {{"--html=d.html"}, 1, "d.html", "--- <b>&old.scn\n", ""},
      {{"--html=-"}, 1, "", "<!DOCTYPE html>", ""},
      {{"--html=d.svg", "--map=d.svg"},
       2,
       "d.svg",
       "",
       "terravex: Cannot create d.svg: it leads to the SVG map\n"},
  };
  for (const Case& c : cases) {
    MemoryConsole console({});
    MemoryFileSystem fs;
    FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
    fs.AddFile(old_name, kRunway + kVorA);
    fs.AddFile("new.scn", kRunway + kVorB + kTag);
    std::vector<std::string_view> arguments = {"--diff"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {old_name, "new.scn"});
    EXPECT_EQ(RunCommandLine(arguments, console, fs, clock), c.status) << c.options[0];
    EXPECT_EQ(console.errors(), c.errors) << c.options[0];
    const std::string report = fs.standard_output();
    EXPECT_EQ(report.substr(0, c.report_start.size()), c.report_start) << c.options[0];
    if (c.status != 1) {
      EXPECT_FALSE(fs.Exists(c.page_file)) << c.options[0];
      continue;
    }
    const std::string page = c.page_file.empty() ? report : fs.Contents(c.page_file);
    EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>") << c.options[0];
    EXPECT_NE(page.find("id=\"diff-data\""), std::string::npos) << c.options[0];
    EXPECT_EQ(page.find("<b>"), std::string::npos) << c.options[0];
    EXPECT_NE(page.find("\"name\":\"\\u003Cb\\u003E\\u0026old.scn\""), std::string::npos)
        << c.options[0];
  }
}

// The page holds at most the lines of records it is given: the changes past them are counted as
// left out, whole hunks first.
TEST(DiffMapTest, ThePageStopsAtItsMostLinesAndCountsTheChangesLeftOut) {
  // Five VORs changed in place, apart: with no context each change is a hunk of three lines (its
  // heading, the pair, the note).
  std::string old_bytes, new_bytes;
  for (int k = 0; k < 5; ++k) {
    old_bytes += kRunway + kTag + kVorA;
    new_bytes += kRunway + kTag + kVorB;
  }
  RecordStore old_records = FirstWalk(old_bytes, SceneryKind::Scn);
  RecordStore new_records = FirstWalk(new_bytes, SceneryKind::Scn);
  const std::vector<DiffEntry> entries = CompareRecords(old_records, new_records);
  ShownRecords shown = RecordsShown(entries, old_records.size(), new_records.size(), {0, true});
  DescribeRecords(old_records, SceneryKind::Scn, shown.old_side);
  DescribeRecords(new_records, SceneryKind::Scn, shown.new_side);
  const DiffFiles files{"old.scn", "new.scn", old_records, new_records};
  struct Case {
    std::int64_t most_lines;
    std::string counts;
  };
  const Case cases[] = {
      {6, "\"changes\":5,\"shownChanges\":2,\"lines\":6,\"mostLines\":6"},
      {14, "\"changes\":5,\"shownChanges\":5,\"lines\":15,\"mostLines\":14"},
      {kDiffPageMostLines, "\"changes\":5,\"shownChanges\":5,\"lines\":15,\"mostLines\":500000"},
  };
  for (const Case& c : cases) {
    StringSink page;
    WriteDiffPage(files, entries, 0, MapDrawing(), page, c.most_lines);
    EXPECT_NE(page.text.find(c.counts), std::string::npos) << c.most_lines;
  }
}

}  // namespace
}  // namespace terravex
