// Label-only records: the listing shows their bytes and a fixed label and does not decode their
// content. The block records also indent the description column of the records inside a block.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "records/decoders/families.h"
#include "records/decoders/line_layouts.h"
#include "records/decoders/row_index.h"

namespace terravex {
namespace {

// What a record does besides its standard line.
enum class Particular : std::uint8_t {
  None,
  OpensBlock,    // the following lines stand one indent further right
  ClosesBlock,   // takes back one indent, its own line included
  EndsLine,      // an empty line follows the record
  LabelOwnLine,  // the label stands on the line below the bytes
};

struct PlainRecord {
  std::uint8_t code;
  int length;
  std::string_view label;
  Particular particular = Particular::None;
};

// One indent of a block; openings and closings of either type count alike.
constexpr std::int64_t kBlockIndent = 3;

constexpr PlainRecord kPlainRecords[] = {
    {0x0F, 6, " ?0F?"},
    {0x10, 5, " ?10?"},
    {0x13, 13, " ?13?"},
    {0x16, 9, " ?16?"},
    {0x18, 3, " ?18?"},
    {0x1B, 1, "1B Block ", Particular::OpensBlock},
    {0x1C, 1, " ?1C?", Particular::ClosesBlock},
    {0x1E, 6, " Freq ", Particular::EndsLine},
    {0x1F, 3, " ?1F?", Particular::LabelOwnLine},
    {0x26, 11, " ?26?"},
    {0x27, 8, " ?27?"},
    {0x28, 8, "?28?"},
    {0x29, 1, " ?29?", Particular::ClosesBlock},
    {0x2B, 14, " ?2B?"},
    {0x2E, 3, " ?2E?"},
    {0x2F, 1, "2F Block ", Particular::OpensBlock},
    {0x32, 2, " ?32?"},
    {0x33, 2, " ?33?"},
    {0x3B, 5, " ?3B?"},
    {0x3D, 19, " ?3D?"},
    {0x42, 11, " ?42?"},
    {0x43, 29, " ?43?"},
    {0x50, 35, " Runway "},
    {0x51, 1, "  ?51?"},
    {0x5A, 10, "  ?5A?"},
    {0x75, 6, "  ?75?"},
    {0x82, 4, " ?82?"},
    {0x84, 4, " ?84?"},
    {0x86, 4, " ?86?"},
    {0x8C, 4, " ?8C?"},
    {0xAC, 4, " ?AC?"},
    {0xC0, 5, "  ?C0?"},
    {0xC4, 12, "  ?C4?"},
    {0xD0, 35, " Runway "},
    {0xD6, 12, " ?D6?"},
    {0xF4, 6, " ?F4?"},
};

constexpr RowIndex<PlainRecord> kRowByCode = IndexRowsByCode(kPlainRecords);

void DecodePlainTagged(DecodeContext& ctx) {
  const PlainRecord& row = *kRowByCode[ctx.byte(1)];
  ReadRecordTail(ctx, row.length);
  if (row.particular == Particular::ClosesBlock) {
    ctx.description_column =
        std::max(ctx.description_column - kBlockIndent, DecodeContext::kDefaultDescriptionColumn);
  }
  LineStart(ctx);
  if (row.particular == Particular::LabelOwnLine) {
    // The bytes and "| " already reach past the description column, so this tab starts a new
    // line and fills it up to that column.
    PrintRecordBytes(ctx);
    ctx.listing.TabTo(ctx.description_column);
    ctx.listing.WriteText(row.label);
  } else {
    WriteStandardLine(ctx, row.label);
  }
  if (row.particular == Particular::EndsLine) ctx.listing.EndLine();
  if (row.particular == Particular::OpensBlock) ctx.description_column += kBlockIndent;
}

constexpr auto kEntries = EntriesForRows(kPlainRecords, DecodePlainTagged);

}  // namespace

std::span<const DecoderEntry> PlainTaggedDecoders() {
  return kEntries;
}

}  // namespace terravex
