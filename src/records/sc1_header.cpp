// The 73-byte header of an SC1 file (a file-size word, twelve index words, two unread bytes, 14
// bytes, a 31-character description), each part listed as an item shaped like a record line.
#include "records/sc1_header.h"

#include <cstdint>
#include <string_view>

#include "records/record_line.h"
#include "records/values.h"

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
};

constexpr int kWordLength = 2;

constexpr PlainField kWord{"word", FieldType::Number};
constexpr PlainField kDescription{"description", FieldType::Text};

constexpr HeaderItem kHeaderItems[] = {
    {kWordLength, HeaderValue::Word, " File Size = ", 1, true},
    {kWordLength, HeaderValue::Word, ":1 Index Tabl", 1},
    {kWordLength, HeaderValue::Word, ":2 ??????????", 2},
    // Index entries 3 to 12 are also listed with their own position.
    {kWordLength, HeaderValue::PlacedWord, ":3           ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":4  Navaids  ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":5  Polygons ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":6  Rivers   ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":7  Roads    ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":8  Lines    ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":9  Runways  ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":10 Mountains", 1},
    {kWordLength, HeaderValue::PlacedWord, ":11 Gates    ", 1},
    {kWordLength, HeaderValue::PlacedWord, ":12 Buildings", 2},
    {2, HeaderValue::Unread},  // bytes 27 and 28
    {14, HeaderValue::None, "", 1},
    // The 31 bytes carry the line past the description column, so "| " and the text stand on
    // the next line. The description line stays open; the run's next line end closes it.
    {31, HeaderValue::Characters, "Description - ", 0, true},
};

// The word of the item, low byte first, unsigned.
Number ItemWord(const DecodeContext& ctx) {
  return Number::whole(
      static_cast<std::int64_t>(HexTextValue(ctx.byte(2), ctx.byte(1), HexForm::Long)));
}

void WriteItemValue(DecodeContext& ctx, RecordLine& line, const HeaderItem& item) {
  if (!item.label.empty()) line.WriteText(item.label);
  switch (item.value) {
    case HeaderValue::Word:
      line.WriteField(kWord, ItemWord(ctx));
      break;
    case HeaderValue::PlacedWord:
      line.WriteField(kWord, ItemWord(ctx));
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
      line.ReportField(kDescription, std::string_view(reinterpret_cast<const char*>(
                                                          &ctx.record_bytes[1]),
                                                      static_cast<std::size_t>(item.length)));
      break;
    case HeaderValue::None:
    case HeaderValue::Unread:
      break;
  }
}

void WriteItem(DecodeContext& ctx, TextChannel& console, const HeaderItem& item) {
  RecordLine line(ctx, SpanKind::HeaderItem);
  if (item.value == HeaderValue::Unread) {
    line.SkipUnread(item.length);
  } else {
    line.Read(item.length);
    line.Prefix();
    line.BytesAndSeparator();
    WriteItemValue(ctx, line, item);
    for (int i = 0; i < item.line_ends; ++i) line.EndLine();
  }
  if (item.console_line_end) console.EndLine();
  line.FinishItem();
}

}  // namespace

void DecodeSc1Header(DecodeContext& ctx, TextChannel& console) {
  for (const HeaderItem& item : kHeaderItems) WriteItem(ctx, console, item);
}

}  // namespace terravex
