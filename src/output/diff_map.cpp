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
  // The walk asks in the order of the records, so the search goes on from the record after the
  // last one asked for; a position not past that one is found by halving.
  return [&store, &changes,
          next = std::size_t{0}](double position) mutable -> std::optional<MarkChange> {
    if (next > 0 && store.span(next - 1).position >= position) {
      std::size_t low = 0, high = next;
      while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (store.span(middle).position < position) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      next = low;
    }
    while (next < store.size() && store.span(next).position < position) ++next;
    if (next == store.size() || store.span(next).position != position) return std::nullopt;
    return changes[next++];
  };
}

}  // namespace terravex
