/*
 * Turns a list of diff entries into a text report in hunks and a table of counts, and holds the
 * wording and hunk rules that the page and the JSON Lines draw on. HunksOf groups changes with
 * their context, small functions word the headings and changes, and WriteDiffReport writes each
 * hunk's records behind marks. ChangedFields pairs the fields of two records, and ChangeText falls
 * back on bytes when the fields tell nothing. Records have to be described before they are written
 * here; RecordsShown works out which ones, and its context must be the one given to HunksOf.
 */
#include "output/diff_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "output/record_summary.h"
#include "records/record_framing.h"
#include "text/hex_digits.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

// A report line is never broken: the channel that writes its prefix and bytes is this wide.
constexpr int kUnbrokenWidth = 1 << 20;
// A change that no field tells is shown by at most this many of its bytes.
constexpr std::size_t kMostBytesShown = 8;
// The report goes to its sink in writes of about this size.
constexpr std::size_t kReportBlock = 64 * 1024;

// The report's text, handed on in large writes.
class ReportText {
 public:
  explicit ReportText(ByteSink& out) : out_(out) {}
  ~ReportText() = default;
  // An empty text still gives one line holding the mark alone. On the last piece end is npos, so
  // the count is far too large and substr cuts it to what is left.
  void Line(char mark, std::string_view text) {
    // Each line of a record's text behind the same mark.
    for (std::size_t from = 0;;) {
      std::size_t end = text.find('\n', from);
      text_ += mark;
      text_.append(text.substr(from, end - from));
      text_ += '\n';
      if (end == std::string_view::npos) break;
      from = end + 1;
    }
    if (text_.size() >= kReportBlock) Flush();
  }
  // The destructor writes nothing, so whoever fills the text has to call this at the end or lose
  // the last part of the report.
  void Flush() {
    out_.Write(text_.data(), text_.size());
    text_.clear();
  }

 private:
  ByteSink& out_;
  std::string text_;
};

std::string HexOf(double position) {
  return "$" + std::string(PositionHex(position).text());
}

std::string HexByte(char byte) {
  char digits[2];
  HexByteDigits(static_cast<std::uint8_t>(byte), digits);
  return std::string(digits, 2);
}

// A field's value for the report: as the listing writes it, or exactly where that hides the change.
std::string ShownValue(const StoredField& field, bool exact) {
  if (!exact) {
    // Only the outer spaces go; a value of nothing but spaces is shown as a pair of quotes.
    std::string_view written = field.written;
    std::size_t first = written.find_first_not_of(' ');
    if (first == std::string_view::npos) return "\"\"";
    return std::string(written.substr(first, written.find_last_not_of(' ') + 1 - first));
  }
  if (field.is_text) return "\"" + std::string(field.text) + "\"";
  std::array<char, 32> digits{};
  // Given no precision, to_chars writes the shortest digits that read back as the same number, so
  // two values that differ do not look alike.
  auto result = std::to_chars(digits.data(), digits.data() + digits.size(), field.number.value);
  return std::string(digits.data(), result.ptr);
}

bool SameValue(const StoredField& a, const StoredField& b) {
  if (a.is_text != b.is_text) return false;
  return a.is_text ? a.text == b.text : a.number.value == b.number.value;
}

void AppendChange(std::string& out, std::string_view what, std::string_view from,
                  std::string_view to) {
  if (!out.empty()) out += ", ";
  out.append(what).append(" ").append(from).append(" -> ").append(to);
}

}  // namespace

std::string RecordBytesText(std::string_view bytes, bool with_position, double position) {
  StringSink sink;
  TextChannel line(sink, kUnbrokenWidth, "\n");
  if (with_position) WritePositionPrefix(line, position);
  line.WriteByteItems(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // The line is never ended by a newline, so the channel has to be flushed before the sink's text
  // is taken.
  line.Flush();
  std::string text = std::move(sink.text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string RecordListingText(const StoredRecord& record) {
  std::string text = RecordBytesText(record.bytes, true, record.position);
  // Each line of the description at the description column.
  std::string_view description = record.text;
  std::size_t line_start = 0;
  for (std::size_t from = 0; !description.empty();) {
    std::size_t end = description.find('\n', from);
    // Pads the line so that the bar stands at the description column, counted from line_start.
    // Where the bytes already reach past it, size + 1 keeps one space before the bar. If the
    // column were 40, a first line of 20 characters would be padded to 39, and one of 50 to 51.
    text.resize(std::max(text.size() + 1, line_start + kReportDescriptionColumn - 1), ' ');
    text += "| ";
    text.append(description.substr(from, end - from));
    if (end == std::string_view::npos) break;
    text += '\n';
    line_start = text.size();
    from = end + 1;
  }
  return text;
}

std::string RecordTypeLabel(const StoredRecord& record) {
  switch (record.kind) {
    case SpanKind::Record:
      return HexByte(static_cast<char>(record.code())) + " " +
             std::string(RecordTypeName(record.code()));
    case SpanKind::HeaderItem:
      return "header item";
    case SpanKind::Gap:
      return "header bytes";
  }
  return {};
}

// Pairs fields by name, in the old record's order, then lists the fields only the new record has.
// When a name occurs more than once, matched keeps a new field from being used twice: two old
// fields x against one new x leave the second without a partner. The result points into both
// vectors, which must outlive it.
std::vector<FieldChange> ChangedFields(const std::vector<StoredField>& old_fields,
                                       const std::vector<StoredField>& new_fields) {
  std::vector<FieldChange> changes;
  std::vector<bool> matched(new_fields.size(), false);
  for (const StoredField& was : old_fields) {
    const StoredField* now = nullptr;
    for (std::size_t k = 0; k < new_fields.size() && now == nullptr; ++k) {
      if (!matched[k] && new_fields[k].name == was.name) {
        matched[k] = true;
        now = &new_fields[k];
      }
    }
    if (now == nullptr || !SameValue(was, *now)) changes.push_back({was.name, &was, now});
  }
  for (std::size_t k = 0; k < new_fields.size(); ++k) {
    if (!matched[k]) changes.push_back({new_fields[k].name, nullptr, &new_fields[k]});
  }
  return changes;
}

std::string ChangeText(const StoredRecord& old_record, const std::vector<StoredField>& old_fields,
                       const StoredRecord& new_record, const std::vector<StoredField>& new_fields) {
  std::string out;
  for (const FieldChange& change : ChangedFields(old_fields, new_fields)) {
    const StoredField* was = change.old_field;
    const StoredField* now = change.new_field;
    // Both written forms can be alike though the values differ: 1.01 and 1.04 may each be listed
    // as 1.0. The exact values are shown then, so that the line does not read 1.0 -> 1.0.
    bool exact = was && now && was->written == now->written;
    AppendChange(out, change.name, was ? ShownValue(*was, exact) : "(none)",
                 now ? ShownValue(*now, exact) : "(none)");
    // The unit once, after the new value, as in "frequency 111.0 -> 111.5 MHz".
    std::string_view unit = now ? now->unit : was->unit;
    if (!unit.empty()) out.append(" ").append(unit);
  }
  if (!out.empty()) return out;
  std::string_view a = old_record.bytes;
  std::string_view b = new_record.bytes;
  if (a.size() != b.size()) {
    AppendChange(out, "length", std::to_string(a.size()), std::to_string(b.size()));
  }
  std::size_t shown = 0;
  std::size_t more = 0;
  // Compares the common part only, as a difference in length is told above. With 10 differing
  // bytes, 8 are listed and the text ends in "and 2 more bytes".
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
    if (a[k] == b[k]) continue;
    if (shown == kMostBytesShown) {
      ++more;
      continue;
    }
    AppendChange(out, "byte " + std::to_string(k + 1), HexByte(a[k]), HexByte(b[k]));
    ++shown;
  }
  if (more > 0) out += " and " + std::to_string(more) + (more == 1 ? " more byte" : " more bytes");
  return out;
}

// Positions count from 1, so an empty store gives 1. An index at or past the end gives the
// position after the last record: a last record at 101 with 14 bytes gives 115.
double PositionAt(const RecordStore& records, std::size_t index) {
  if (index < records.size()) return records.record(index).position;
  if (records.size() == 0) return 1;
  StoredRecord last = records.record(records.size() - 1);
  return last.position + static_cast<double>(last.bytes.size());
}

// An equal run of up to twice the context between two changes is shown whole, since trailing and
// leading context would meet in it: with a context of 3, 6 equal records join two changes and 7
// split them. Entries must not hold two equal runs in a row, as the one after an equal run is
// taken to be a change.
std::vector<DiffHunk> HunksOf(const std::vector<DiffEntry>& entries, std::size_t context) {
  std::vector<DiffHunk> hunks;
  const std::size_t count = entries.size();
  std::size_t e = 0;
  while (e < count) {
    while (e < count && entries[e].kind == EntryKind::Equal) ++e;
    if (e == count) break;
    // The hunk: its first change, the context before it, then changes joined by short equal runs.
    DiffHunk hunk{.first = e, .last = e};
    if (e > 0) hunk.lead = std::min(context, entries[e - 1].old_count);
    for (;;) {
      std::size_t next = hunk.last + 1;
      if (next == count) break;
      if (entries[next].kind != EntryKind::Equal) {
        hunk.last = next;
        continue;
      }
      if (next + 1 < count && entries[next].old_count <= 2 * context) {
        hunk.last = next + 1;
        continue;
      }
      hunk.trail = std::min(context, entries[next].old_count);
      break;
    }
    const DiffEntry& first = entries[hunk.first];
    const DiffEntry& end = entries[hunk.last];
    // An equal run has as many records on each side, so one lead and one trail serve both files.
    // For a change of old record 10 alone with lead and trail 3, old_from is 7 and old_to, which
    // is exclusive, is 14.
    hunk.old_from = first.old_at - hunk.lead;
    hunk.new_from = first.new_at - hunk.lead;
    hunk.old_to = end.old_at + end.old_count + hunk.trail;
    hunk.new_to = end.new_at + end.new_count + hunk.trail;
    hunks.push_back(hunk);
    e = hunk.last + 1;
  }
  return hunks;
}

std::string HunkHeading(const DiffFiles& files, const DiffHunk& hunk) {
  return "@@ OLD " + HexOf(PositionAt(files.old_records, hunk.old_from)) + " +" +
         std::to_string(hunk.old_to - hunk.old_from) + " NEW " +
         HexOf(PositionAt(files.new_records, hunk.new_from)) + " +" +
         std::to_string(hunk.new_to - hunk.new_from) + " @@";
}

std::string MovedText(const DiffFiles& files, const DiffEntry& entry) {
  if (entry.kind == EntryKind::MovedAway) {
    return std::to_string(entry.old_count) + " records moved to NEW " +
           HexOf(PositionAt(files.new_records, entry.other));
  }
  return std::to_string(entry.new_count) + " records moved from OLD " +
         HexOf(PositionAt(files.old_records, entry.other));
}

std::string EntryChangeText(const DiffFiles& files, const DiffEntry& entry) {
  StoredRecord was = files.old_records.record(entry.old_at);
  StoredRecord now = files.new_records.record(entry.new_at);
  return RecordTypeLabel(was) + " at " + HexOf(was.position) + ": " +
         ChangeText(was, files.old_records.fields(entry.old_at), now,
                    files.new_records.fields(entry.new_at));
}

void WriteDiffReport(const DiffFiles& files, const std::vector<DiffEntry>& entries,
                     std::size_t context, ByteSink& out) {
  ReportText report(out);
  const RecordStore& a = files.old_records;
  const RecordStore& b = files.new_records;
  auto old_line = [&](char mark, std::size_t i) {
    report.Line(mark, RecordListingText(a.record(i)));
  };
  auto new_line = [&](char mark, std::size_t j) {
    report.Line(mark, RecordListingText(b.record(j)));
  };
  std::vector<DiffHunk> hunks = HunksOf(entries, context);
  if (!hunks.empty()) {
    // Line puts the mark in front, so these come out as --- and +++ before the names; the heading
    // below loses its first @ for the same reason.
    report.Line('-', "-- " + std::string(files.old_name));
    report.Line('+', "++ " + std::string(files.new_name));
  }
  for (const DiffHunk& hunk : hunks) {
    report.Line('@', HunkHeading(files, hunk).substr(1));
    // Context is taken from the new file alone, so the old file's context records need no
    // description for this report.
    for (std::size_t k = 0; k < hunk.lead; ++k) new_line(' ', hunk.new_from + k);
    for (std::size_t k = hunk.first; k <= hunk.last; ++k) {
      const DiffEntry& entry = entries[k];
      switch (entry.kind) {
        case EntryKind::Equal:
          for (std::size_t j = 0; j < entry.new_count; ++j) new_line(' ', entry.new_at + j);
          break;
        case EntryKind::Removed:
          for (std::size_t i = 0; i < entry.old_count; ++i) old_line('-', entry.old_at + i);
          break;
        case EntryKind::Added:
          for (std::size_t j = 0; j < entry.new_count; ++j) new_line('+', entry.new_at + j);
          break;
        case EntryKind::Changed:
          old_line('-', entry.old_at);
          new_line('+', entry.new_at);
          report.Line('!', " " + EntryChangeText(files, entry));
          break;
        case EntryKind::MovedAway:
          report.Line('!', " " + MovedText(files, entry));
          for (std::size_t i = 0; i < entry.old_count; ++i) old_line('<', entry.old_at + i);
          break;
        case EntryKind::MovedIn:
          report.Line('!', " " + MovedText(files, entry));
          for (std::size_t j = 0; j < entry.new_count; ++j) new_line('>', entry.new_at + j);
          break;
      }
    }
    const DiffEntry& end = entries[hunk.last];
    for (std::size_t k = 0; k < hunk.trail; ++k) new_line(' ', end.new_at + end.new_count + k);
  }
  report.Flush();
}

ShownRecords RecordsShown(const std::vector<DiffEntry>& entries, std::size_t old_size,
                          std::size_t new_size, ShownContext context) {
  ShownRecords shown{std::vector<bool>(old_size), std::vector<bool>(new_size)};
  for (const DiffEntry& entry : entries) {
    if (entry.kind == EntryKind::Equal) continue;
    for (std::size_t i = 0; i < entry.old_count; ++i) shown.old_side[entry.old_at + i] = true;
    // The new side gets the context in any case; the old side needs it only for an output that
    // shows equal records from both files, as the page does.
    if (context.on_both_sides) {
      std::size_t from = entry.old_at - std::min(entry.old_at, context.records);
      std::size_t to = std::min(old_size, entry.old_at + entry.old_count + context.records);
      for (std::size_t i = from; i < to; ++i) shown.old_side[i] = true;
    }
    std::size_t from = entry.new_at - std::min(entry.new_at, context.records);
    std::size_t to = std::min(new_size, entry.new_at + entry.new_count + context.records);
    for (std::size_t j = from; j < to; ++j) shown.new_side[j] = true;
  }
  return shown;
}

void WriteDiffStat(const DiffFiles& files, const std::vector<DiffEntry>& entries, ByteSink& out) {
  struct Counts {
    std::size_t removed = 0, added = 0, changed = 0, moved = 0;
  };
  // By the label's order: the SC1 header's spans first, then the types in code order.
  std::map<std::pair<int, std::string>, Counts> rows;
  // Finds the row of a record's type, or makes one with zero counts. Header spans get order 0 and
  // records 1 plus their code, so that code 0 still comes after the header.
  auto row = [&](const StoredRecord& record) -> Counts& {
    int order = record.kind == SpanKind::Record ? 1 + record.code() : 0;
    return rows[{order, RecordTypeLabel(record)}];
  };
  for (const DiffEntry& entry : entries) {
    // Removed, changed and moved records are counted from the old side, so a changed record counts
    // under its old type, and MovedIn, which matches no test, adds nothing.
    for (std::size_t i = 0; i < entry.old_count; ++i) {
      StoredRecord record = files.old_records.record(entry.old_at + i);
      if (entry.kind == EntryKind::Removed) ++row(record).removed;
      if (entry.kind == EntryKind::Changed) ++row(record).changed;
      if (entry.kind == EntryKind::MovedAway) ++row(record).moved;
    }
    if (entry.kind == EntryKind::Added) {
      for (std::size_t j = 0; j < entry.new_count; ++j) {
        ++row(files.new_records.record(entry.new_at + j)).added;
      }
    }
  }
  // With no change there is no table at all, not even its heading.
  if (rows.empty()) return;
  std::string text;
  auto line = [&](std::string_view label, const Counts& c) {
    char room[96];
    // The precision gives the label's length, since a string_view need not end in a null
    // character.
    int size = std::snprintf(room, sizeof room, "%-24.*s %8zu %8zu %8zu %8zu\n",
                             static_cast<int>(label.size()), label.data(), c.removed, c.added,
                             c.changed, c.moved);
    text.append(room, static_cast<std::size_t>(size));
  };
  char head[96];
  int size = std::snprintf(head, sizeof head, "%-24s %8s %8s %8s %8s\n", "type", "removed", "added",
                           "changed", "moved");
  text.append(head, static_cast<std::size_t>(size));
  Counts total;
  for (const auto& [key, counts] : rows) {
    line(key.second, counts);
    total.removed += counts.removed;
    total.added += counts.added;
    total.changed += counts.changed;
    total.moved += counts.moved;
  }
  line("total", total);
  out.Write(text.data(), text.size());
}

}  // namespace terravex
