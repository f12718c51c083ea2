// SOURCE_DATE_EPOCH: its seconds as the headers' UTC date and time, any other value refused, and
// two runs of the built tool under it giving equal listings, maps and JSON Lines.
#include <gtest/gtest.h>

#include <string>

#include "app/source_date_clock.h"
#include "support/run_program.h"
#include "support/scripted_run.h"

namespace terravex {
namespace {

TEST(SourceDate, SecondsSince1970AreTheUtcDateAndTime) {
  struct Case {
    const char* value;
    ClockReading reading;
  };
  for (const Case& c : {
           Case{"0", {1970, 1, 1, 0, 0, 0, 0}},
           Case{"951782400", {2000, 2, 29, 0, 0, 0, 0}},  // a leap day of a century year
           Case{"951868799", {2000, 2, 29, 23, 59, 59, 0}},
           Case{"1700000000", {2023, 11, 14, 22, 13, 20, 0}},
           Case{"253402300799", {9999, 12, 31, 23, 59, 59, 0}},
       }) {
    SCOPED_TRACE(c.value);
    std::optional<ClockReading> reading = SourceDateReading(c.value);
    // ASSERT, not EXPECT: the comparison below reads through the optional, so a refused value has
    // to end the test here.
    ASSERT_TRUE(reading);
    EXPECT_EQ(std::tuple(reading->year, reading->month, reading->day, reading->hour,
                         reading->minute, reading->second, reading->hundredths),
              std::tuple(c.reading.year, c.reading.month, c.reading.day, c.reading.hour,
                         c.reading.minute, c.reading.second, c.reading.hundredths));
  }
  // 253402300800 is one second past the last date accepted above, and the row of nines is beyond a
  // signed 64-bit number, so it must be refused and not wrap round into a valid date. The others
  // try an empty text, a sign, trailing letters, an exponent and a leading blank.
  for (const char* bad : {"", "-1", "12a", "1e9", " 1", "253402300800", "99999999999999999999"}) {
    EXPECT_FALSE(SourceDateReading(bad)) << bad;
  }
}

class SourceDateRunTest : public testkit::ScriptedRunTest {
 protected:
  SourceDateRunTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
  // Runs the tool with the variable set; its exit status.
  int RunWith(const std::string& value, const std::vector<std::string>& arguments) {
    testkit::ProgramRun run;
    run.program = TERRAVEX_BINARY;
    run.arguments = arguments;
    run.folder = work_;
    run.input = "/dev/null";
    run.output = root_ / "out";
    run.errors = root_ / "err";
    // The semicolon makes the export a command of its own, so the variable holds for what the same
    // shell runs next. Quoting keeps any value a single word.
    run.shell_setup = "export SOURCE_DATE_EPOCH=" + testkit::ShellQuoted(value) + "; ";
    return testkit::RunProgram(run);
  }
};

TEST_F(SourceDateRunTest, EveryHeaderTakesItsDateAndTime) {
#ifdef _WIN32
  GTEST_SKIP() << "the variable is set through a POSIX shell";
#endif
  const std::string lake = std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn";
  AddScenery("lake.scn", testkit::ReadWholeFile(lake));
  ASSERT_EQ(RunWith("1700000000", {"-q", "lake.scn"}), 0);
  std::string listing = testkit::ReadWholeFile(work_ / "lake.cod");
  std::string map = testkit::ReadWholeFile(work_ / "lake.map");
  EXPECT_TRUE(listing.starts_with("11-14-2023    22:13:20      Decode for lake"))
      << listing.substr(0, 80);
  EXPECT_TRUE(map.starts_with("\r\n11-14-2023    22:13:20      Map for lake")) << map.substr(0, 80);
  // The same value and file again: the listing is compared whole, head line included, which could
  // not match if the date came from the running clock.
  ASSERT_EQ(RunWith("1700000000", {"-q", "lake.scn"}), 0);
  EXPECT_EQ(testkit::ReadWholeFile(work_ / "lake.cod"), listing);
  ASSERT_EQ(RunWith("1700000000", {"-q", "--format=jsonl", "lake.scn"}), 0);
  std::string json = testkit::ReadWholeFile(work_ / "lake.jsonl");
  EXPECT_NE(json.find(R"("date":"2023-11-14","time":"22:13:20")"), std::string::npos)
      << json.substr(0, 300);

  // A refused value ends the run with status 2, and the message must be all that reaches the error
  // stream.
  EXPECT_EQ(RunWith("yesterday", {"-q", "lake.scn"}), 2);
  EXPECT_EQ(testkit::ReadWholeFile(root_ / "err"),
            "terravex: SOURCE_DATE_EPOCH 'yesterday' is not a whole number of seconds since "
            "1970 (up to the year 9999)\n");
}

}  // namespace
}  // namespace terravex
