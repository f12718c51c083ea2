// Known edits of a generated scenery file at its records' edges, for the comparison's tests and
// benchmark: records removed, records whose last byte changes (of fixed-length types, so that
// their length and type stay) and records copied in after others.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "testkit/scenery_generator.h"

namespace terravex::testkit {

struct SceneryEdits {
  std::vector<std::size_t> removed;                         // by their index in the plan
  std::vector<std::size_t> changed;                         // each one ChangeableRecord allows
  std::vector<std::pair<std::size_t, std::size_t>> copied;  // record k copied in after record j
};

// Whether record k's last byte may change and leave its type and length as they are.
bool ChangeableRecord(const std::string& bytes, const std::vector<PlannedRecord>& plan,
                      std::size_t k);

// The file with the edits made; the bytes after the last planned record stay.
std::string EditedScenery(const std::string& bytes, const std::vector<PlannedRecord>& plan,
                          const SceneryEdits& edits);

}  // namespace terravex::testkit
