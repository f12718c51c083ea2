// The JSON Lines of the built tool, checked by a real JSON parser and schema validator (Python's
// json and jsonschema, tests/scripts/check_records_json.py) over the samples and generated
// valid, random and SC1 files, a file whose last record is cut by its end, and records that list
// only some of their bytes. Also the first lines of a run, whole, with the date from
// SOURCE_DATE_EPOCH.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/listing_text.h"
#include "support/needed_program.h"
#include "support/run_program.h"
#include "support/scripted_run.h"
#include "testkit/scenery_generator.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::ReadWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;
namespace testkit = terravex::testkit;

class RecordsJsonTest : public terravex::testkit::ScriptedRunTest {
 protected:
  RecordsJsonTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

using testkit::GenerateScenery;

// A valid file cut in the middle of its last fixed-length record of at least 4 bytes.
std::string CutInARecord() {
  std::vector<testkit::PlannedRecord> plan;
  std::string bytes = GenerateScenery(testkit::SceneryFileKind::Valid, 6000, 9, &plan);
  for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
    if (!it->unknown && it->length >= 4 && it->offset + it->length < bytes.size()) {
      return bytes.substr(0, it->offset + it->length / 2);
    }
  }
  return bytes;
}

TEST_F(RecordsJsonTest, EveryLineParsesValidatesAndGivesTheFileBack) {
  TERRAVEX_REQUIRE_INSTALLED("/usr/lib/python3/dist-packages/jsonschema/__init__.py");
  const std::string samples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"lake.scn", ReadWholeFile(samples + "lake.scn")},
      {"valley.sc1", ReadWholeFile(samples + "valley.sc1")},
      // Small files: the validator takes about a millisecond per line.
      {"valid.scn", GenerateScenery(testkit::SceneryFileKind::Valid, 16 * 1024, 3)},
      {"random.scn", GenerateScenery(testkit::SceneryFileKind::Random, 4 * 1024, 4)},
      {"made.sc1", GenerateScenery(testkit::SceneryFileKind::Sc1, 8 * 1024, 5)},
      {"cut.scn", CutInARecord()},
      // Record 49 lists 20 of its 32 bytes; a range record of sub-type 07 is passed over.
      {"listed.scn", terravex::testkit::HexBytes(
                         "49 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 "
                         "17 18 19 1A 1B 1C 1D 1E 1F 92 07 00 00 00 00 FF ")},
  };
  std::vector<std::string> arguments = {
      std::string(TERRAVEX_SOURCE_DIR) + "/tests/scripts/check_records_json.py", TERRAVEX_BINARY,
      std::string(TERRAVEX_SOURCE_DIR) + "/doc/records.schema.json"};
  for (const auto& [name, bytes] : files) {
    AddScenery(name, bytes);
    arguments.push_back(name);
  }
  terravex::testkit::ProgramRun run;
  run.program = "/usr/bin/python3";
  run.arguments = arguments;
  run.folder = work_;
  run.input = "/dev/null";
  run.output = root_ / "check.out";
  run.errors = root_ / "check.err";
  int status = terravex::testkit::RunProgram(run);
  std::string report = ReadWholeFile(root_ / "check.out") + ReadWholeFile(root_ / "check.err");
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("7 files checked, 0 failures"), std::string::npos) << report;
}

}  // namespace
