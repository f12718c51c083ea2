/*
 * Turns a comma-separated list into a set of record types, and shows the registry as a table.
 * ParseTypeList cuts the list and AddItem tries each item as a range, then as a code, then as a
 * name, adding to one shared selection; the first item that fits none of them ends the parse.
 * TypeListing walks the registry twice, for the column widths and then for the rows.
 */
#include "output/type_list.h"

#include <algorithm>
#include <cstdio>

#include "records/registry.h"
#include "text/ascii.h"

namespace terravex {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A type code of one or two hexadecimal digits.
std::optional<int> ParseCode(std::string_view text) {
  // The limit of two digits keeps a code within 0 to 255.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int code = 0;
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    code = code * 16 + digit;
  }
  return code;
}

bool AddItem(std::string_view item, TypeSelection& types) {
  // A range; family names hold dashes too ("range-area").
  std::size_t dash = item.find('-');
  if (dash != std::string_view::npos) {
    std::optional<int> low = ParseCode(item.substr(0, dash));
    std::optional<int> high = ParseCode(item.substr(dash + 1));
    // "24-2A" sets the seven codes from 24 to 2A hexadecimal. A reversed range such as "2A-24" is
    // refused here, while an item whose halves are not both codes goes on to the names.
    if (low && high) {
      if (*low > *high) return false;
      for (int code = *low; code <= *high; ++code) types.set(static_cast<std::size_t>(code));
      return true;
    }
  }
  if (std::optional<int> code = ParseCode(item)) {
    types.set(static_cast<std::size_t>(*code));
    return true;
  }
  // A type's name or a family's, as --list-types shows them, in any case.
  bool found = false;
  // The loop does not stop at a match, since one family name can fit several rows.
  for (const RecordType& type : RecordTypes()) {
    if (EqualIgnoringCase(type.name, item) || EqualIgnoringCase(type.family.name, item)) {
      types.set(type.code);
      found = true;
    }
  }
  return found;
}

}  // namespace

std::optional<TypeSelection> ParseTypeList(std::string_view list, std::string& bad_item) {
  TypeSelection types;
  for (std::size_t start = 0;;) {
    // Without a further comma the item runs to list.size(), which marks it as the last. A trailing
    // comma therefore yields one more item, an empty one.
    std::size_t comma = std::min(list.find(',', start), list.size());
    std::string_view item = list.substr(start, comma - start);
    if (!AddItem(item, types)) {
      bad_item = item;
      return std::nullopt;
    }
    if (comma == list.size()) return types;
    start = comma + 1;
  }
}

namespace {

// A length rule as --list-types shows it.
std::string LengthText(const LengthRule& rule) {
  switch (rule.kind) {
    case LengthKind::Fixed:
      if (rule.shown < rule.length) {
        return std::to_string(rule.length) + " (" + std::to_string(rule.shown) + " shown)";
      }
      return std::to_string(rule.length);
    case LengthKind::CountByte:
      return "count byte";
    case LengthKind::Terminated:
      return "up to 19";
  }
  return {};
}

}  // namespace

std::string TypeListing() {
  // The widths start at those of the headings "name" and "family", so the unsigned subtractions in
  // row cannot wrap.
  std::size_t name_width = 4;
  std::size_t family_width = 6;
  for (const RecordType& type : RecordTypes()) {
    name_width = std::max(name_width, type.name.size());
    family_width = std::max(family_width, type.family.name.size());
  }
  auto row = [&](std::string_view code, std::string_view name, std::string_view family,
                 std::string_view length) {
    std::string line = std::string(code) + "  " + std::string(name);
    line.append(name_width - name.size() + 2, ' ');
    line += family;
    line.append(family_width - family.size() + 2, ' ');
    return line + std::string(length) + "\n";
  };
  std::string listing = row("code", "name", "family", "length");
  for (const RecordType& type : RecordTypes()) {
    // Room for two digits, two spaces and the terminating null.
    char code[5];
    std::snprintf(code, sizeof code, "%02X  ", type.code);  // under the heading "code"
    listing += row(code, type.name, type.family.name, LengthText(type.length));
  }
  return listing;
}

}  // namespace terravex
