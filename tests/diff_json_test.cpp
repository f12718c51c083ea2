// The comparison's JSON Lines from the built tool, checked by a real JSON parser and schema
// validator (Python's json and jsonschema, tests/scripts/check_diff_json.py) over pairs with
// records inserted, changed, moved and removed, SC1 header items changed, random bytes, an
// empty file and a file against itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/diff_pairs.h"
#include "support/needed_program.h"
#include "support/run_program.h"
#include "support/scripted_run.h"
#include "testkit/scenery_edits.h"
#include "testkit/scenery_generator.h"

namespace {

using terravex::testkit::ReadWholeFile;
namespace testkit = terravex::testkit;

class DiffJsonTest : public testkit::ScriptedRunTest {
 protected:
  DiffJsonTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

// The generated file with a record removed, one changed in its last byte, a run of four moved
// and a record copied in, all at record edges.
std::string Edited(const std::string& bytes, const std::vector<testkit::PlannedRecord>& plan) {
  const std::size_t n = plan.size();
  testkit::SceneryEdits edits;
  edits.removed = {n / 6};
  std::size_t changed = n / 3;
  while (!testkit::ChangeableRecord(bytes, plan, changed)) ++changed;
  edits.changed = {changed};
  for (std::size_t k = n / 2; k < n / 2 + 4; ++k) {
    edits.removed.push_back(k);
    edits.copied.emplace_back(k, 2 * n / 3);
  }
  edits.copied.emplace_back(5, 5 * n / 6);
  return testkit::EditedScenery(bytes, plan, edits);
}

TEST_F(DiffJsonTest, EveryLineParsesValidatesAndTellsTheFilesBytes) {
  TERRAVEX_REQUIRE_INSTALLED("/usr/lib/python3/dist-packages/jsonschema/__init__.py");
  const std::string samples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
  std::string valley = ReadWholeFile(samples + "valley.sc1");
  std::string valley_edited = valley;
  valley_edited[2] = static_cast<char>(valley_edited[2] + 1);       // an index table item
  valley_edited[50] = static_cast<char>(valley_edited[50] ^ 0x01);  // the description
  // Header bytes between items, which no field reads: the change is told by its bytes.
  std::string valley_gap = valley;
  valley_gap[26] = static_cast<char>(valley_gap[26] ^ 0x01);
  std::vector<testkit::PlannedRecord> plan;
  // Small files: the validator takes about a millisecond per line.
  std::string valid = testkit::GenerateScenery(
      {.kind = testkit::SceneryFileKind::Valid, .size = 8 * 1024, .seed = 11}, &plan);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"lake.scn", ReadWholeFile(samples + "lake.scn")},
      {"valley.sc1", valley},
      {"valley-edited.sc1", valley_edited},
      {"valley-gap.sc1", valley_gap},
      {"valid.scn", valid},
      {"valid-edited.scn", Edited(valid, plan)},
      {"random.scn", testkit::GenerateScenery(testkit::SceneryFileKind::Random, 1024, 4)},
      {"random-other.scn", testkit::GenerateScenery(testkit::SceneryFileKind::Random, 1024, 5)},
      {"empty.scn", ""},
  };
  for (const auto& [name, bytes] : files) AddScenery(name, bytes);
  // The hand-made pairs: kBase against a copy with each kind of change.
  AddScenery("base.scn", testkit::kBase);
  std::vector<std::string> pairs;
  for (const testkit::EditedBase& edited : testkit::EditsOfBase()) {
    AddScenery(edited.name, edited.bytes);
    pairs.insert(pairs.end(), {"base.scn", edited.name});
  }
  const std::vector<std::string> generated_pairs = {
      "valley.sc1",       "valley-edited.sc1", "valley.sc1",       "valley-gap.sc1", "valid.scn",
      "valid-edited.scn", "random.scn",        "random-other.scn", "empty.scn",      "lake.scn",
      "lake.scn",         "empty.scn",         "lake.scn",         "lake.scn",
  };
  pairs.insert(pairs.end(), generated_pairs.begin(), generated_pairs.end());
  testkit::ProgramRun run;
  run.program = "/usr/bin/python3";
  run.arguments = {std::string(TERRAVEX_SOURCE_DIR) + "/tests/scripts/check_diff_json.py",
                   TERRAVEX_BINARY, std::string(TERRAVEX_SOURCE_DIR) + "/doc"};
  run.arguments.insert(run.arguments.end(), pairs.begin(), pairs.end());
  run.folder = work_;
  run.input = "/dev/null";
  run.output = root_ / "check.out";
  run.errors = root_ / "check.err";
  int status = testkit::RunProgram(run);
  std::string report = ReadWholeFile(root_ / "check.out") + ReadWholeFile(root_ / "check.err");
  EXPECT_EQ(status, 0) << report;
  const std::string checked = std::to_string(pairs.size() / 2) + " pairs checked, 0 failures";
  EXPECT_NE(report.find(checked), std::string::npos) << report;
}

}  // namespace
