/*
 * The registry's declarations are turned into Markdown, one heading and table per record type in
 * registry order, with the SC1 header items last. Every row is made by the same function, which
 * takes the condition under which the field applies as text, empty when it has none. Nothing is
 * kept between calls.
 */
#include "testkit/field_table.h"

#include <charconv>

#include "records/registry.h"
#include "records/sc1_header.h"
#include "text/number_text.h"

namespace terravex::testkit {
namespace {

// A table's cell: its text with the characters a Markdown table cell cannot hold escaped.
std::string Cell(std::string_view text) {
  // A bare bar would end the cell early, so "a|b" becomes "a\|b".
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

std::string Shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A factor or divisor of 1 changes nothing and is not shown; a factor of 0.5 adds ", x 0.5" to the
// encoding.
std::string FieldRow(const FieldDecl& field, std::string_view when) {
  std::string bytes = field.stored() ? ByteSpan(field) : "derived";
  std::string encoding(EncodingName(field.encoding));
  if (!field.table.empty()) {
    encoding += ":";
    for (const TableEntry& entry : field.table) {
      char digits[2];
      // The two digits have no terminating zero, hence the explicit length below.
      HexByteDigits(entry.byte, digits);
      encoding += " " + std::string(digits, 2) + " " + std::string(entry.name);
    }
  }
  if (field.factor != 1) encoding += ", x " + Shortest(field.factor);
  if (field.divisor != 1) encoding += ", / " + Shortest(field.divisor);
  std::string meaning(field.meaning);
  if (!field.stored()) meaning += "; from " + std::string(field.derived_from);
  if (!when.empty()) meaning = "(" + std::string(when) + ") " + meaning;
  return "| `" + std::string(field.name) + "` | " + bytes + " | " + Cell(encoding) + " | " +
         Cell(field.unit) + " | " + Cell(meaning) + " |\n";
}

constexpr const char* kHead =
    "| field | bytes | encoding | unit | meaning |\n|---|---|---|---|---|\n";

}  // namespace

// Both ends are inclusive: offset 3 with width 2 gives "bytes 3-4". Width 0 marks a field that
// runs to the record's end.
std::string ByteSpan(const FieldDecl& field) {
  if (!field.stored()) return "";
  if (field.width == 0) return "bytes " + std::to_string(field.offset) + " to the end";
  if (field.width == 1) return "byte " + std::to_string(field.offset);
  return "bytes " + std::to_string(field.offset) + "-" +
         std::to_string(field.offset + field.width - 1);
}

std::string FieldTable() {
  std::string out;
  for (const RecordType& type : RecordTypes()) {
    char digits[2];
    HexByteDigits(type.code, digits);
    out += "\n#### " + std::string(digits, 2) + " `" + std::string(type.name) + "`\n\n";
    const TypeFields& fields = type.fields;
    if (fields.fields.empty() && fields.variants.empty()) {
      out += "No bytes besides the type byte.\n";
      continue;
    }
    out += kHead;
    for (const FieldDecl& field : fields.fields) out += FieldRow(field, "");
    // Each variant's condition is repeated in its rows, since all variants share one table and may
    // declare the same bytes differently.
    for (const FieldVariant& variant : fields.variants) {
      for (const FieldDecl& field : variant.fields) out += FieldRow(field, variant.when);
    }
    for (const FieldDecl& field : fields.otherwise) out += FieldRow(field, "any other");
  }
  out += "\n#### SC1 header items\n\n";
  out += kHead;
  for (const FieldDecl& field : Sc1HeaderFields()) out += FieldRow(field, "");
  // Leaves a blank line between the last row and the closing mark.
  out += "\n";
  return out;
}

}  // namespace terravex::testkit
