/*
 * Rebuilds a scenery file's bytes from a plan of its records, leaving out, altering or repeating
 * records by plan index and keeping what surrounds them.
 */
#include "testkit/scenery_edits.h"

#include <algorithm>

#include "records/registry.h"

namespace terravex::testkit {
namespace {

// A terminated record ends before this byte: a change never makes one.
constexpr char kTerminator = 0x19;

bool Lists(const std::vector<std::size_t>& list, std::size_t k) {
  return std::find(list.begin(), list.end(), k) != list.end();
}

}  // namespace

bool ChangeableRecord(const std::string& bytes, const std::vector<PlannedRecord>& plan,
                      std::size_t k) {
  const PlannedRecord& record = plan[k];
  if (record.unknown || record.length < 3) return false;
  const RecordType* type = FindRecordType(static_cast<std::uint8_t>(bytes[record.offset]));
  // A fixed length does not depend on the record's content, so altering its last byte cannot move
  // its end.
  return type != nullptr && type->length.kind == LengthKind::Fixed;
}

std::string EditedScenery(const std::string& bytes, const std::vector<PlannedRecord>& plan,
                          const SceneryEdits& edits) {
  auto record = [&](std::size_t k) { return bytes.substr(plan[k].offset, plan[k].length); };
  // With an empty plan this is the whole input, and no tail is added below.
  std::string out = bytes.substr(0, plan.empty() ? bytes.size() : plan.front().offset);
  for (std::size_t k = 0; k < plan.size(); ++k) {
    if (!Lists(edits.removed, k)) {
      std::string r = record(k);
      if (Lists(edits.changed, k)) {
        // 0x41 becomes 0x61, but 0x39 would become 0x19, the terminator, so it becomes 0x79.
        char changed = static_cast<char>(r.back() ^ 0x20);
        r.back() = changed == kTerminator ? static_cast<char>(r.back() ^ 0x40) : changed;
      }
      out += r;
    }
    // Reached for removed records too; copies come from the input, without any change made above.
    for (const auto& [copied, after] : edits.copied) {
      if (after == k) out += record(copied);
    }
  }
  if (!plan.empty()) out += bytes.substr(plan.back().offset + plan.back().length);
  return out;
}

}  // namespace terravex::testkit
