// The map of a comparison: which change each record of the two files carries on it.
#pragma once

#include <optional>
#include <vector>

#include "map/map_drawing.h"
#include "output/record_store.h"
#include "output/scenery_diff.h"

namespace terravex {

// Each record's change on the map, for one file; nullopt for a record drawn from the other file
// only (in the old file: one that stayed the same, or moved).
using RecordChanges = std::vector<std::optional<MarkChange>>;

struct MapChanges {
  RecordChanges old_side;
  RecordChanges new_side;
};

// The changes of the entries: the new file's records drawn as the same, added, changed or moved;
// the old file's as removed, or changed as they were.
MapChanges MapChangesOf(const std::vector<DiffEntry>& entries, std::size_t old_records,
                        std::size_t new_records);

// The change of the record at a position of the store's file; one there is none for (between
// records) is left out.
ChangeOfRecord ChangeAtPosition(const RecordStore& store, const RecordChanges& changes);

}  // namespace terravex
