/*
 * Numbers are composed in the caller's room and texts stay views of the field's own characters, so
 * a result lasts only as long as that storage.
 */
#include "records/field_sink.h"

#include <algorithm>

namespace terravex {

std::string_view WrittenText(const RecordField& field, char (&room)[kWrittenTextMax]) {
  const PrintTemplate::Piece* piece = field.format;
  if (field.value.is_text()) {
    std::string_view text = field.value.text();
    if (piece == nullptr) return text;
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(piece->width)));
  }
  // FillDigitField returns the end of what it wrote, so subtracting room gives the length.
  std::size_t length =
      piece == nullptr
          ? NumberText(field.value.number(), room)
          : static_cast<std::size_t>(FillDigitField(field.value.number(), piece->positions,
                                                    piece->has_point, piece->decimals,
                                                    piece->groups, room) -
                                     room);
  // The sign position of a plain number and the leading blanks of a digit field are layout.
  std::string_view digits(room, length);
  // "  42.5" becomes "42.5"; blanks alone give an empty view, because substr at npos would throw.
  std::size_t first = digits.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

}  // namespace terravex
