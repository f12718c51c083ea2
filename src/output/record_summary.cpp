/*
 * Counts the records of a walk by type code and writes the counts as an aligned table,
 * tab-separated lines or JSON. As each span ends, EndSpan takes its facts from FactsOf and adds
 * them to the slot of its code in a 256-entry array; Add merges another summary slot by slot. The
 * three writers walk that array in code order and skip slots whose count is 0, so a type that was
 * not met has no row.
 */
#include "output/record_summary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "records/registry.h"

namespace terravex {
namespace {

// A position as a whole number, the form every position of the walk has.
std::string PositionText(double position) {
  char text[32];
  // The format gives neither decimals nor an exponent, so 1234567 is written in full.
  std::snprintf(text, sizeof text, "%.0f", position);
  return text;
}

// The bytes a field of a tab-separated line holds escaped, as mysql -B and PostgreSQL's text
// format do, so that a name keeps its row and its columns.
struct TabEscape {
  char byte;
  std::string_view escape;
};
constexpr TabEscape kTabEscapes[] = {{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\\', "\\\\"}};

// One pass over the input, so the backslash an escape brings in is not escaped again: a tab
// becomes the two characters \t, and a backslash already in the text becomes two.
std::string TabSeparatedField(std::string_view text) {
  std::string field;
  field.reserve(text.size());
  for (char c : text) {
    const TabEscape* escape = std::find_if(std::begin(kTabEscapes), std::end(kTabEscapes),
                                           [c](const TabEscape& e) { return e.byte == c; });
    if (escape == std::end(kTabEscapes)) {
      field += c;
    } else {
      field += escape->escape;
    }
  }
  return field;
}

std::string CodeText(int code) {
  char digits[2];
  // The digits have no terminating zero, hence the explicit length below; code 5 gives "05".
  HexByteDigits(static_cast<std::uint8_t>(code), digits);
  return std::string(digits, 2);
}

struct Column {
  std::string_view heading;
  bool left;  // aligned left (a name), else right
};

// Table fills its rows by position, so its values must stay in this order. TabSeparatedHeader,
// TabSeparated and WriteJson spell out their own columns and don't follow a change made here.
constexpr Column kColumns[] = {
    {"code", true},   {"name", true},  {"count", false},      {"bytes", false},
    {"first", false}, {"last", false}, {"not listed", false}, {"cut", false},
};
constexpr std::size_t kColumnCount = std::size(kColumns);

}  // namespace

std::string_view SpanKindName(SpanKind kind) {
  switch (kind) {
    case SpanKind::Record:
      return "record";
    case SpanKind::HeaderItem:
      return "header";
    case SpanKind::Gap:
      return "gap";
  }
  return "record";
}

std::string_view RecordTypeName(std::uint8_t code) {
  const RecordType* type = FindRecordType(code);
  return type ? type->name : "unknown";
}

// The last byte of a record is at position + consumed - 1. In a file of 10 bytes, 4 bytes from
// position 7 end at 10 and are not cut; from position 8 they end at 11 and are. A length of 0 or
// less counts as 1 byte, and listed then needs at least that one byte shown.
RecordFacts FactsOf(const SpanEnd& end, std::int64_t file_length) {
  int consumed = std::max(end.length, 1);
  return {consumed, end.listed && end.shown >= consumed,
          end.position + consumed - 1 > static_cast<double>(file_length)};
}

void RecordSummary::EndSpan(const SpanEnd& end) {
  // Header items and gaps are left out of the counts, including the total in records_.
  if (end.kind != SpanKind::Record) return;
  RecordFacts facts = FactsOf(end, file_length_);
  TypeCount& type = types_[end.bytes[1]];
  // A count of 0 marks a slot whose first is not yet set, so this test must come before the count
  // goes up.
  if (type.count == 0) type.first = end.position;
  type.last = end.position;
  ++type.count;
  type.bytes += facts.consumed;
  if (!facts.listed) ++type.not_listed;
  if (facts.cut) ++type.cut;
  ++records_;
}

void RecordSummary::Add(const RecordSummary& other) {
  for (std::size_t code = 0; code < types_.size(); ++code) {
    const TypeCount& from = other.types_[code];
    if (from.count == 0) continue;
    TypeCount& to = types_[code];
    if (to.count == 0) {
      // Copied whole, because the minimum below would otherwise take the unused slot's first of 0
      // as the lowest position.
      to = from;
      continue;
    }
    // Over a batch the first and last positions are the lowest and highest of its files.
    to.first = std::min(to.first, from.first);
    to.last = std::max(to.last, from.last);
    to.count += from.count;
    to.bytes += from.bytes;
    to.not_listed += from.not_listed;
    to.cut += from.cut;
  }
  records_ += other.records_;
}

std::string RecordSummary::Table(std::string_view title) const {
  std::vector<std::array<std::string, kColumnCount>> rows;
  std::array<std::string, kColumnCount> heading;
  for (std::size_t i = 0; i < kColumnCount; ++i) heading[i] = kColumns[i].heading;
  rows.push_back(heading);
  // An int can reach 256 and end the loop; a std::uint8_t would wrap from 255 to 0.
  for (int code = 0; code < 256; ++code) {
    const TypeCount& t = types_[static_cast<std::size_t>(code)];
    if (t.count == 0) continue;
    rows.push_back({CodeText(code), std::string(RecordTypeName(static_cast<std::uint8_t>(code))),
                    std::to_string(t.count), std::to_string(t.bytes), PositionText(t.first),
                    PositionText(t.last), std::to_string(t.not_listed), std::to_string(t.cut)});
  }
  std::array<std::size_t, kColumnCount> widths{};
  // The heading row is measured too, so no cell is wider than its column and the padding size
  // below can't go under zero. In a count column as wide as its heading, 5, the value 12 gets
  // three spaces before it.
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < kColumnCount; ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string table = std::string(title) + "\n";
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < kColumnCount; ++i) {
      if (i > 0) line += "  ";
      std::string pad(widths[i] - row[i].size(), ' ');
      line += kColumns[i].left ? row[i] + pad : pad + row[i];
    }
    line.erase(line.find_last_not_of(' ') + 1);
    table += line + "\n";
  }
  return table;
}

std::string_view RecordSummary::TabSeparatedHeader() {
  return "file\tcode\tname\tcount\tbytes\tfirst\tlast\tnot listed\tcut\n";
}

std::string RecordSummary::TabSeparated(std::string_view label) const {
  std::string lines;
  for (int code = 0; code < 256; ++code) {
    const TypeCount& t = types_[static_cast<std::size_t>(code)];
    if (t.count == 0) continue;
    // Only the label is escaped; the type's name goes in as the registry gives it.
    lines += TabSeparatedField(label) + "\t" + CodeText(code) + "\t" +
             std::string(RecordTypeName(static_cast<std::uint8_t>(code))) + "\t" +
             std::to_string(t.count) + "\t" + std::to_string(t.bytes) + "\t" +
             PositionText(t.first) + "\t" + PositionText(t.last) + "\t" +
             std::to_string(t.not_listed) + "\t" + std::to_string(t.cut) + "\n";
  }
  return lines;
}

// With no records met, the result is still a complete, empty array.
void RecordSummary::WriteJson(JsonWriter& json) const {
  json.BeginArray();
  for (int code = 0; code < 256; ++code) {
    const TypeCount& t = types_[static_cast<std::size_t>(code)];
    if (t.count == 0) continue;
    json.BeginObject();
    json.Member("type", CodeText(code));
    json.Member("name", RecordTypeName(static_cast<std::uint8_t>(code)));
    json.Member("count", t.count);
    json.Member("bytes", t.bytes);
    json.Member("first", Number::real(t.first));
    json.Member("last", Number::real(t.last));
    json.Member("not_listed", t.not_listed);
    json.Member("cut", t.cut);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace terravex
