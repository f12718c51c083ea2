#include "output/diff_map.h"

#include <algorithm>

namespace terravex {
namespace {

struct EntryChanges {
  EntryKind kind;
  std::optional<MarkChange> old_side;
  std::optional<MarkChange> new_side;
};

// What each kind of entry makes of its records on either side.
constexpr EntryChanges kEntryChanges[] = {
    {EntryKind::Equal, std::nullopt, MarkChange::Same},
    {EntryKind::Removed, MarkChange::Removed, std::nullopt},
    {EntryKind::Added, std::nullopt, MarkChange::Added},
    {EntryKind::Changed, MarkChange::ChangedFrom, MarkChange::ChangedTo},
    {EntryKind::MovedAway, std::nullopt, std::nullopt},
    {EntryKind::MovedIn, std::nullopt, MarkChange::Moved},
};

const EntryChanges& ChangesOf(EntryKind kind) {
  return *std::find_if(std::begin(kEntryChanges), std::end(kEntryChanges),
                       [&](const EntryChanges& row) { return row.kind == kind; });
}

}  // namespace

MapChanges MapChangesOf(const std::vector<DiffEntry>& entries, std::size_t old_records,
                        std::size_t new_records) {
  MapChanges changes{RecordChanges(old_records), RecordChanges(new_records)};
  for (const DiffEntry& entry : entries) {
    const EntryChanges& row = ChangesOf(entry.kind);
    std::fill_n(changes.old_side.begin() + static_cast<std::ptrdiff_t>(entry.old_at),
                entry.old_count, row.old_side);
    std::fill_n(changes.new_side.begin() + static_cast<std::ptrdiff_t>(entry.new_at),
                entry.new_count, row.new_side);
  }
  return changes;
}

ChangeOfRecord ChangeAtPosition(const RecordStore& store, const RecordChanges& changes) {
  return [&store, &changes](double position) -> std::optional<MarkChange> {
    std::size_t low = 0, high = store.size();
    while (low < high) {
      std::size_t middle = low + (high - low) / 2;
      if (store.span(middle).position < position) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == store.size() || store.span(low).position != position) return std::nullopt;
    return changes[low];
  };
}

}  // namespace terravex
