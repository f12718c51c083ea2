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

// The hunks of the entries with `context` equal records around each change, shown as they stand
// in the new file; nothing when the files are the same.
void WriteDiffReport(const DiffFiles& files, const std::vector<DiffEntry>& entries,
                     std::size_t context, ByteSink& out);

// The records of each side that a report shows (its changes, and `context` records of the new
// file around each), which must be described before it is written.
struct ShownRecords {
  std::vector<bool> old_side;
  std::vector<bool> new_side;
};
ShownRecords RecordsShown(const std::vector<DiffEntry>& entries, std::size_t old_size,
                          std::size_t new_size, std::size_t context);

// Per type met in a change: the records removed, added, changed and moved; then the totals.
void WriteDiffStat(const DiffFiles& files, const std::vector<DiffEntry>& entries, ByteSink& out);

// Where a record of the store stands, or for the index past the last one the position after it.
double PositionAt(const RecordStore& records, std::size_t index);

}  // namespace terravex
