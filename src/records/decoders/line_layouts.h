// The three shapes of a record line shared by the row-table families.
#pragma once

#include <cstdint>

#include "records/record_writer.h"

namespace terravex {

enum class LineLayout : std::uint8_t {
  Standard,    // all the record's bytes, "| " at the description column, then the description
  TextFirst,   // the description, then the bytes shown at the description column, without "| "
  BytesFirst,  // the bytes shown, then the description at the description column, without "| "
};

// Writes the record's line in the layout; describe() writes the description.
template <typename Describe>
void WriteInLayout(RecordWriter& line, LineLayout layout, Describe&& describe) {
  switch (layout) {
    case LineLayout::Standard:
      line.BytesAndSeparator();
      describe();
      break;
    case LineLayout::TextFirst:
      describe();
      line.TabToDescription();
      line.Bytes(1, line.shown_length());
      break;
    case LineLayout::BytesFirst:
      line.Bytes(1, line.shown_length());
      line.TabToDescription();
      describe();
      break;
  }
}

}  // namespace terravex
