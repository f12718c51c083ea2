// terravex --set POS:FIELD=VALUE FILE OUT: the copy has each field's new bytes and no other
// change, the summary names the records and fields changed, and each setting that cannot be
// made is refused with its reason, OUT then not written.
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

Outcome Set(std::vector<std::string_view> arguments, const std::string& file = "lake.scn") {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  fs.AddFile(file, kScenery);
  arguments.push_back(file);
  arguments.push_back("out.scn");
  int status = RunCommandLine(arguments, console, fs, clock);
  EXPECT_EQ(fs.Contents(file), kScenery) << "FILE itself changed";
  return {status, fs.Contents("out.scn"), console.errors()};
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

TEST(FieldSetTest, BadSettingsAndOperandsAreUsageErrors) {
  for (const auto& [arguments, message] :
       {std::pair{std::vector<std::string_view>{"--set", "7frequency", "a.scn", "b.scn"},
                  "bad setting '7frequency' for --set: give POS:FIELD=VALUE"},
        std::pair{std::vector<std::string_view>{"--set", "x:frequency=1", "a.scn", "b.scn"},
                  "bad position 'x' for --set"},
        std::pair{std::vector<std::string_view>{"--set", "7:frequency=1", "a.scn"},
                  "--set takes FILE and OUT, not 1 FILE"},
        std::pair{std::vector<std::string_view>{"--set", "7:f=1", "--rebuild", "a", "b"},
                  "--rebuild cannot be used with --set"}}) {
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
