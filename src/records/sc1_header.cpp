// The 73-byte header of an SC1 file (a file-size word, twelve index words, two unread bytes, 14
// bytes, a 31-character description), each part listed as an item shaped like a record line.
#include "records/sc1_header.h"

#include <cstdint>
#include <string_view>

#include "records/field_declaration.h"
#include "records/record_writer.h"

namespace terravex {
namespace {

// What an item lists after its bytes and "| ".
enum class HeaderValue : std::uint8_t {
  Word,        // the label and the item's word
  PlacedWord,  // the same, then the item's own position and its hexadecimal digits
  None,        // nothing more
  Characters,  // the label, then each byte as a character (control bytes too) and a blank
  Unread,      // bytes never read nor listed
};

struct HeaderItem {
  int length;
  HeaderValue value;
  std::string_view label = "";
  int line_ends = 0;              // ends of the listing's line after the item
  bool console_line_end = false;  // the console moves to a new line after the item
  TypeFields fields = {};         // its declared fields, numbered from the item's first byte
};

constexpr int kWordLength = 2;

constexpr FieldDecl IndexEntry(std::string_view name) {
  return {name,
          1,
          kWordLength,
          Encoding::Word,
          NumberKind::Whole,
          "",
          "an entry of the index table; the listing does not follow it"};
}
constexpr FieldDecl kFileSize[] = {
    {"file_size", 1, kWordLength, Encoding::Word, NumberKind::Whole, "", "the file-size word"}};
constexpr FieldDecl kIndex[][1] = {
    {IndexEntry("index_1")},  {IndexEntry("index_2")},  {IndexEntry("index_3")},
    {IndexEntry("index_4")},  {IndexEntry("index_5")},  {IndexEntry("index_6")},
    {IndexEntry("index_7")},  {IndexEntry("index_8")},  {IndexEntry("index_9")},
    {IndexEntry("index_10")}, {IndexEntry("index_11")}, {IndexEntry("index_12")},
};
constexpr int kBlockLength = 14;
constexpr int kDescriptionLength = 31;
constexpr FieldDecl kBlock[] = {
    {"content", 1, kBlockLength, Encoding::Bytes, NumberKind::Whole, "", kMeaningNotKnown}};
constexpr FieldDecl kDescription[] = {{"description", 1, kDescriptionLength, Encoding::Characters,
                                       NumberKind::Whole, "",
                                       "the file's description, each byte a character"}};

constexpr FieldDecl kAllHeaderFields[] = {
    kFileSize[0], kIndex[0][0],  kIndex[1][0],  kIndex[2][0], kIndex[3][0],
    kIndex[4][0], kIndex[5][0],  kIndex[6][0],  kIndex[7][0], kIndex[8][0],
    kIndex[9][0], kIndex[10][0], kIndex[11][0], kBlock[0],    kDescription[0]};

constexpr HeaderItem kHeaderItems[] = {
    {kWordLength, HeaderValue::Word, " File Size = ", 1, true, {kFileSize}},
    {kWordLength, HeaderValue::Word, ":1 Index Tabl", 1, false, {kIndex[0]}},
    {kWordLength, HeaderValue::Word, ":2 ??????????", 2, false, {kIndex[1]}},
    // Index entries 3 to 12 are also listed with their own position.
    {kWordLength, HeaderValue::PlacedWord, ":3           ", 1, false, {kIndex[2]}},
    {kWordLength, HeaderValue::PlacedWord, ":4  Navaids  ", 1, false, {kIndex[3]}},
    {kWordLength, HeaderValue::PlacedWord, ":5  Polygons ", 1, false, {kIndex[4]}},
    {kWordLength, HeaderValue::PlacedWord, ":6  Rivers   ", 1, false, {kIndex[5]}},
    {kWordLength, HeaderValue::PlacedWord, ":7  Roads    ", 1, false, {kIndex[6]}},
    {kWordLength, HeaderValue::PlacedWord, ":8  Lines    ", 1, false, {kIndex[7]}},
    {kWordLength, HeaderValue::PlacedWord, ":9  Runways  ", 1, false, {kIndex[8]}},
    {kWordLength, HeaderValue::PlacedWord, ":10 Mountains", 1, false, {kIndex[9]}},
    {kWordLength, HeaderValue::PlacedWord, ":11 Gates    ", 1, false, {kIndex[10]}},
    {kWordLength, HeaderValue::PlacedWord, ":12 Buildings", 2, false, {kIndex[11]}},
    {2, HeaderValue::Unread},  // bytes 27 and 28
    {kBlockLength, HeaderValue::None, "", 1, false, {kBlock}},
    // The 31 bytes carry the line past the description column, so "| " and the text stand on
    // the next line. The description line stays open; the run's next line end closes it.
    {kDescriptionLength, HeaderValue::Characters, "Description - ", 0, true, {kDescription}},
};

constexpr bool ItemsFitTheRecordBytes() {
  for (const HeaderItem& item : kHeaderItems) {
    if (item.length > DecodeContext::kRecordBytes) return false;
  }
  return true;
}
static_assert(ItemsFitTheRecordBytes(), "an item is read into the record bytes");

// Field names go into JSON as they are.
constexpr bool NamesNeedNoEscape() {
  for (const HeaderItem& item : kHeaderItems) {
    if (!FieldNamesNeedNoEscape(item.fields)) return false;
  }
  return true;
}
static_assert(NamesNeedNoEscape(), "field names must need no escape in JSON");

// The word of the item, its one declared field.
Number ItemWord(const DecodeContext& ctx, const HeaderItem& item) {
  return ReadNumber(item.fields.fields.front(),
                    {ctx.record_bytes.data(), item.length, ctx.kind, 0, 0});
}

void WriteItemValue(DecodeContext& ctx, RecordWriter& line, const HeaderItem& item) {
  if (!item.label.empty()) line.WriteText(item.label);
  switch (item.value) {
    case HeaderValue::Word:
      line.WriteNumber(ItemWord(ctx, item));
      break;
    case HeaderValue::PlacedWord:
      line.WriteNumber(ItemWord(ctx, item));
      line.NextZone();
      line.WriteNumber(PositionNumber(ctx.position));
      line.NextZone();
      line.WriteText("$");
      line.WriteText(PositionHex(ctx.position).text());
      break;
    case HeaderValue::Characters:
      for (int k = 1; k <= item.length; ++k) {
        line.WriteText(std::string_view(reinterpret_cast<const char*>(&ctx.record_bytes[k]), 1));
        line.WriteText(" ");
      }
      break;
    case HeaderValue::None:
    case HeaderValue::Unread:
      break;
  }
}

void WriteItem(DecodeContext& ctx, TextChannel& console, const HeaderItem& item) {
  RecordWriter line(ctx, SpanKind::HeaderItem);
  if (item.value == HeaderValue::Unread) {
    line.SkipUnread(item.length);
  } else {
    line.Read(item.length);
    line.DeclareFields(item.fields);
    line.Prefix();
    line.BytesAndSeparator();
    WriteItemValue(ctx, line, item);
    for (int i = 0; i < item.line_ends; ++i) line.EndLine();
  }
  if (item.console_line_end) console.EndLine();
  line.FinishItem();
}

}  // namespace

std::span<const FieldDecl> Sc1HeaderFields() {
  return kAllHeaderFields;
}

const TypeFields* Sc1HeaderItemFields(std::int64_t position) {
  std::int64_t start = 1;
  for (const HeaderItem& item : kHeaderItems) {
    if (start == position) return item.fields.fields.empty() ? nullptr : &item.fields;
    start += item.length;
  }
  return nullptr;
}

void DecodeSc1Header(DecodeContext& ctx, TextChannel& console) {
  for (const HeaderItem& item : kHeaderItems) WriteItem(ctx, console, item);
}

}  // namespace terravex
