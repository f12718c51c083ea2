// The comparison of two files as people read it: a unified report of records in hunks, each
// record as its listing line behind a mark, or the counts of what differs by type (--stat).
// The form is in doc/diff.md.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "output/record_store.h"
#include "output/scenery_diff.h"
#include "text/byte_sink.h"

namespace terravex {

struct DiffFiles {
  std::string_view old_name;
  std::string_view new_name;
  const RecordStore& old_records;
  const RecordStore& new_records;
};

// The records of context around each change unless -U says otherwise.
inline constexpr std::size_t kDefaultDiffContext = 3;

// The description's "| " stands at this column (counted from 1), as in the listing.
inline constexpr std::size_t kReportDescriptionColumn = 62;

// A record as the listing shows it, on one line per line of its text: the position prefix, its
// bytes, and "| " with its description at the description column.
std::string RecordListingText(const StoredRecord& record);

// A record's bytes as the listing writes them, after its position prefix when asked.
std::string RecordBytesText(std::string_view bytes, bool with_position, double position = 0);

// The record's type as the report names it: "1D vor-ils", or the SC1 header's span.
std::string RecordTypeLabel(const StoredRecord& record);

// A field whose value differs between a pair of records, or that only one of them has (the
// other's null).
struct FieldChange {
  std::string_view name;
  const StoredField* old_field;
  const StoredField* new_field;
};

// The changed fields of a pair, by name in the old record's order, then those only the new has.
std::vector<FieldChange> ChangedFields(const std::vector<StoredField>& old_fields,
                                       const std::vector<StoredField>& new_fields);

// How a pair of records of one type differs: the fields whose values changed ("frequency 111.0
// -> 111.5"), or when no field tells, its length and the bytes that changed.
std::string ChangeText(const StoredRecord& old_record, const std::vector<StoredField>& old_fields,
                       const StoredRecord& new_record, const std::vector<StoredField>& new_fields);

// A hunk of the report: the entries first to last (changes, and the short equal runs between
// them that join them), `lead` and `trail` equal records around them, and the records it covers
// on each side, old_from to old_to and new_from to new_to (past the last).
struct DiffHunk {
  std::size_t first = 0, last = 0;
  std::size_t lead = 0, trail = 0;
  std::size_t old_from = 0, new_from = 0, old_to = 0, new_to = 0;
};

// The hunks of the entries with `context` equal records around each change; changes closer than
// twice the context share a hunk.
std::vector<DiffHunk> HunksOf(const std::vector<DiffEntry>& entries, std::size_t context);

// "@@ OLD $A3 +3 NEW $A3 +4 @@": where the hunk starts on each side and its records there.
std::string HunkHeading(const DiffFiles& files, const DiffHunk& hunk);

// "2 records moved to NEW $17", or "... moved from OLD $..": the note of a moved run.
std::string MovedText(const DiffFiles& files, const DiffEntry& entry);

// "1D vor-ils at $A9: frequency 117.5 -> 117.55 MHz": the note of a changed pair.
std::string EntryChangeText(const DiffFiles& files, const DiffEntry& entry);

// The hunks of the entries with `context` equal records around each change, shown as they stand
// in the new file; nothing when the files are the same.
void WriteDiffReport(const DiffFiles& files, const std::vector<DiffEntry>& entries,
                     std::size_t context, ByteSink& out);

// The records of each side that a report shows (its changes, and `context` records of the new
// file around each, or of both files for a page that shows them side by side), which must be
// described before it is written.
struct ShownRecords {
  std::vector<bool> old_side;
  std::vector<bool> new_side;
};
struct ShownContext {
  std::size_t records = 0;
  bool on_both_sides = false;
};
ShownRecords RecordsShown(const std::vector<DiffEntry>& entries, std::size_t old_size,
                          std::size_t new_size, ShownContext context);

// Per type met in a change: the records removed, added, changed and moved; then the totals.
void WriteDiffStat(const DiffFiles& files, const std::vector<DiffEntry>& entries, ByteSink& out);

// Where a record of the store stands, or for the index past the last one the position after it.
double PositionAt(const RecordStore& records, std::size_t index);

}  // namespace terravex
