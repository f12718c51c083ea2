// Two files' records compared: aligned by kind and bytes (record_diff.h), then each stretch that
// differs read as records removed, added, changed in place (a pair of one type) or moved (a
// removed run found again, whole, as an added run elsewhere).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/record_store.h"

namespace terravex {

enum class EntryKind : std::uint8_t { Equal, Removed, Added, Changed, MovedAway, MovedIn };

// A run of the comparison, in the order of both files: `old_count` records from old_at in the old
// file and `new_count` from new_at in the new one. A change is one record on each side; a moved
// run names where it went (MovedAway: `other` in the new file) or came from (MovedIn: in the old).
struct DiffEntry {
  EntryKind kind;
  std::size_t old_at;
  std::size_t new_at;
  std::size_t old_count;
  std::size_t new_count;
  std::size_t other = 0;
  bool operator==(const DiffEntry&) const = default;
};

// Runs shorter than this that are found again elsewhere are left as removed and added: a single
// common record (an end of data) would otherwise move about.
inline constexpr std::size_t kFewestMovedRecords = 2;

// The comparison of two walks' records, as entries covering both files.
std::vector<DiffEntry> CompareRecords(const RecordStore& old_records,
                                      const RecordStore& new_records);

// Whether two spans are the same record: kind and bytes, and for the SC1 header's spans (which
// stand at fixed places) their position.
bool SameRecord(const StoredRecord& a, const StoredRecord& b);

}  // namespace terravex
