// terravex --set POS:FIELD=VALUE FILE OUT: the copy has each field's new bytes and no other
// change, the summary names the records, SC1 header items and fields changed, and each setting
// that cannot be made is refused with its reason, OUT then not written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/listing_text.h"
#include "testkit/memory_platform.h"

namespace terravex {
namespace {

using testkit::FixedClock;
using testkit::HexBytes;
using testkit::MemoryConsole;
using testkit::MemoryFileSystem;

// A runway at 1, a VOR at 7 (117.50 MHz, north 17304.43...), a point at 18.
const std::string kScenery = HexBytes(
    "03 3F 00 05 2D 00 "
    "1D 50 17 00 98 AF FC 00 6F 99 03 "
    "24 00 00 00 E8 C3 00 00 00 00 00 00 01 00 ");

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

Outcome Set(std::vector<std::string_view> arguments, const std::string& file = "lake.scn",
            const std::string& bytes = kScenery) {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  fs.AddFile(file, bytes);
  arguments.push_back(file);
  arguments.push_back("out.scn");
  int status = RunCommandLine(arguments, console, fs, clock);
  EXPECT_EQ(fs.Contents(file), bytes) << "FILE itself changed";
  return {status, fs.Contents("out.scn"), console.errors()};
}

// An SC1 file: its header (the file size 79, the index words 1 to 12, two unread bytes, a block
// of 14 bytes, the description "Valley" padded to 31 characters), then a runway at 74.
std::string Sc1File() {
  std::string bytes = HexBytes("4F 00");
  for (char entry = 1; entry <= 12; ++entry) bytes += {entry, '\0'};
  bytes += HexBytes("EE EE") + std::string(14, '\x11') + "Valley" + std::string(25, ' ');
  return bytes + HexBytes("03 3F 00 05 2D 00");
}

TEST(FieldSetTest, SettingsChangeTheirFieldsBytesAndNothingElse) {
  struct Case {
    std::vector<std::string_view> settings;
    std::string expected;  // the bytes that differ from kScenery, as the whole file
    std::string summary;
  };
  const Case cases[] = {
      {{"--set", "7:frequency=111.5"},
       "03 3F 00 05 2D 00 1D 50 11 00 98 AF FC 00 6F 99 03 "
       "24 00 00 00 E8 C3 00 00 00 00 00 00 01 00 ",
       "out.scn: 31 bytes from lake.scn, 1 record changed (7:frequency)\n"},
      // Two fields of one record and one of another; POS as the listing's hexadecimal.
      {{"--set=1:length=7000", "--set=1:direction=126", "--set", "$12:north=16385"},
       "03 7E 00 07 2D 00 1D 50 17 00 98 AF FC 00 6F 99 03 "
       "24 00 00 00 E8 C3 00 00 00 00 00 00 02 00 ",
       "out.scn: 31 bytes from lake.scn, 2 records changed (1:length, 1:direction, 18:north)\n"},
      // A value the bytes already hold changes nothing.
      {{"--set", "1:length=5000"},
       "03 3F 00 05 2D 00 1D 50 17 00 98 AF FC 00 6F 99 03 "
       "24 00 00 00 E8 C3 00 00 00 00 00 00 01 00 ",
       "out.scn: 31 bytes from lake.scn, 0 records changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    Outcome out = Set(c.settings);
    EXPECT_EQ(out.status, 0) << out.errors;
    EXPECT_EQ(out.out, HexBytes(c.expected));
    EXPECT_EQ(out.errors, c.summary);
  }
}

TEST(FieldSetTest, SettingsThatCannotBeMadeAreRefusedAndWriteNothing) {
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--set", "8:frequency=111.5"},
       "terravex: lake.scn: --set 8:frequency=111.5: no record starts at position 8\n"},
      {{"--set", "7:power=5"},
       "terravex: lake.scn: --set 7:power=5: the record vor-ils has no field power (its fields: "
       "frequency, east, north, station)\n"},
      {{"--set", "7:station=ILS"},
       "terravex: lake.scn: --set 7:station=ILS: station: it is derived from east, north: change "
       "those instead\n"},
      {{"--set", "7:frequency=250"},
       "terravex: lake.scn: --set 7:frequency=250: frequency: the value 250 is beyond what the "
       "field's bytes can hold\n"},
      {{"--set", "1:length=5500"},
       "terravex: lake.scn: --set 1:length=5500: length: the value 5500 falls between the steps "
       "of the field's encoding\n"},
      {{"--set", "1:length=long"},
       "terravex: lake.scn: --set 1:length=long: length: \"long\" is not a number\n"},
  };
  for (const auto& [settings, message] : cases) {
    SCOPED_TRACE(message);
    Outcome out = Set(settings);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.errors, message);
    EXPECT_EQ(out.out, "") << "OUT was written";
  }
}

// An SC1 header item's fields are set by the same declarations and refusals as a record's.
TEST(FieldSetTest, Sc1HeaderItemsAreSetByTheirFields) {
  const std::string file = Sc1File();
  struct Case {
    std::vector<std::string_view> settings;
    int at;               // the first byte that changes, 1-based
    std::string changed;  // the bytes from there
    std::string summary;
  };
  const Case cases[] = {
      {{"--set", "1:file_size=4096"},
       1,
       HexBytes("00 10"),
       "out.scn: 79 bytes from valley.sc1, 1 header item changed (1:file_size)\n"},
      // A shorter description is padded with blanks, as the file pads it.
      {{"--set", "43:description=Lake"},
       43,
       "Lake  ",
       "out.scn: 79 bytes from valley.sc1, 1 header item changed (43:description)\n"},
      {{"--set", "5:index_2=7", "--set", "74:length=7000"},
       5,
       HexBytes("07"),
       "out.scn: 79 bytes from valley.sc1, 1 record and 1 header item changed (5:index_2, "
       "74:length)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    Outcome out = Set(c.settings, "valley.sc1", file);
    EXPECT_EQ(out.status, 0) << out.errors;
    EXPECT_EQ(out.errors, c.summary);
    ASSERT_EQ(out.out.size(), file.size());
    EXPECT_EQ(out.out.substr(static_cast<std::size_t>(c.at - 1), c.changed.size()), c.changed);
  }
  const std::string too_long = "43:description=" + std::string(32, 'x');
  const std::pair<std::vector<std::string_view>, std::string> refused[] = {
      {{"--set", "2:file_size=1"},
       "terravex: valley.sc1: --set 2:file_size=1: no record or header item starts at position "
       "2\n"},
      {{"--set", "27:content=EEEE"},
       "terravex: valley.sc1: --set 27:content=EEEE: no record or header item starts at "
       "position 27\n"},
      {{"--set", "1:index_1=3"},
       "terravex: valley.sc1: --set 1:index_1=3: the header item at 1 has no field index_1 (its "
       "fields: file_size)\n"},
      {{"--set", "1:file_size=65536"},
       "terravex: valley.sc1: --set 1:file_size=65536: file_size: the value 65536 is beyond what "
       "the field's bytes can hold\n"},
      {{"--set", too_long},
       "terravex: valley.sc1: --set " + too_long +
           ": description: the text is 32 characters, longer than its 31\n"},
  };
  for (const auto& [settings, message] : refused) {
    SCOPED_TRACE(message);
    Outcome out = Set(settings, "valley.sc1", file);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.errors, message);
    EXPECT_EQ(out.out, "") << "OUT was written";
  }
}

// A colour is set by its name, a name of digits too; an edit whose bytes would frame the records
// otherwise (a count) is refused, as the copy would hold other records than those set.
TEST(FieldSetTest, ColoursByTheirNamesAndNoEditThatFramesTheRecordsOtherwise) {
  const std::string file = HexBytes("12 0C 0E 05 AA BB CC 12 77 ");
  struct Case {
    std::string_view setting;
    int status;
    std::string message;
    std::string out;  // the copy, as hexadecimal digits, when written
  };
  const Case cases[] = {
      // Bytes 07 and 77 share the name: the lower is written, and 77 already reads as it.
      {"1:colour=77777", 0, "out.scn: 9 bytes from lake.scn, 1 record changed (1:colour)\n",
       "12 07 0E 05 AA BB CC 12 77 "},
      {"8:colour=77777", 0, "out.scn: 9 bytes from lake.scn, 0 records changed\n",
       "12 0C 0E 05 AA BB CC 12 77 "},
      {"1:colour=7", 1, "terravex: lake.scn: --set 1:colour=7: colour: \"7\" is no colour's name\n",
       ""},
      {"3:count=4", 1,
       "terravex: lake.scn: --set 3:count=4: the new bytes frame the records from position 3 "
       "otherwise; make such an edit in the JSON Lines and use --rebuild\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Outcome out = Set({"--set", c.setting}, "lake.scn", file);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.errors, c.message);
    EXPECT_EQ(out.out, c.out.empty() ? "" : HexBytes(c.out));
  }
}

TEST(FieldSetTest, BadSettingsAndOperandsAreUsageErrors) {
  for (const auto& [arguments, message] :
       {std::pair{std::vector<std::string_view>{"--set", "7frequency", "a.scn", "b.scn"},
                  "bad setting '7frequency' for --set: give POS:FIELD=VALUE"},
        std::pair{std::vector<std::string_view>{"--set", "x:frequency=1", "a.scn", "b.scn"},
                  "bad position 'x' for --set"},
        std::pair{std::vector<std::string_view>{"--set", "7:frequency=1", "a.scn"},
                  "--set takes FILE and OUT, not 1 FILE"},
        std::pair{std::vector<std::string_view>{"--set", "7:f=1", "--rebuild", "a", "b"},
                  "--rebuild cannot be used with --set"},
        // One field set twice, its position written two ways: the first would be lost.
        std::pair{std::vector<std::string_view>{"--set", "7:frequency=111.5", "--set",
                                                "$7:frequency=112.5", "a.scn", "b.scn"},
                  "--set 7:frequency=111.5 and --set $7:frequency=112.5 both set frequency of "
                  "the record at 7: give one"}}) {
    SCOPED_TRACE(message);
    MemoryConsole console({});
    MemoryFileSystem fs;
    FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
    EXPECT_EQ(RunCommandLine(arguments, console, fs, clock), 2);
    EXPECT_NE(console.errors().find(message), std::string::npos) << console.errors();
  }
}

}  // namespace
}  // namespace terravex
