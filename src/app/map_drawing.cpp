/*
 * Gathers the marks a decoder reports and completes them record by record. AddMark stamps a mark
 * with the section and colour in force and holds it back; EndRecord builds one title, gives it to
 * the held marks and moves them to the finished list. A change of colour or section therefore
 * reaches only the marks added after it.
 */
#include "app/map_drawing.h"

#include <array>

#include "records/record_framing.h"
#include "text/number_text.h"

namespace terravex {
namespace {

// One colour per name of the listing's colour table, chosen to read on the map's light ground.
constexpr std::array<PaletteColour, 17> kPalette = {{
    {"Black", "#000000"},
    {"Dark Green", "#1b6e2a"},
    {"Dark Blue", "#1a2f8f"},
    {"Light Blue", "#4aa3df"},
    {"Dark Yellow (Gold?)", "#b8860b"},
    {"Light Grey", "#b4b4b4"},
    {"Blue", "#1f4fff"},
    {"77777", "#777777"},
    {"Brown", "#8b4513"},
    {"Bright Yellow", "#f2c200"},
    {"Dark Grey", "#555555"},
    {"Light Green", "#4cc94c"},
    {"Red", "#d62828"},
    {"Dark Wellow (Gold)", "#a67c00"},
    {"White", "#ffffff"},
    {"other colour names", "#9a9a9a"},
    {"before any line colour", "#2b3a46"},
}};

}  // namespace

std::span<const PaletteColour> MapPalette() {
  return kPalette;
}

// Searches entries 0 to 14 only, so no name can give kNoLineColour; an unknown name falls to the
// grey.
std::uint8_t PaletteIndex(std::string_view colour_name) {
  for (std::uint8_t i = 0; i < kOtherColour; ++i) {
    if (kPalette[i].name == colour_name) return i;
  }
  return kOtherColour;
}

void MapDrawing::AddMark(const Mark& mark) {
  // Held marks count as well, so both lists together never pass the limit.
  if (marks_.size() + record_marks_.size() >= kMarkLimit) {
    ++not_drawn_;
    return;
  }
  DrawnMark& drawn =
      record_marks_.emplace_back(DrawnMark{mark, std::string(mark.label), section_, colour_, {}});
  drawn.mark.label = {};
}

void MapDrawing::SetLineColour(std::string_view colour_name) {
  colour_ = PaletteIndex(colour_name);
}

void MapDrawing::SetSectionTime(SectionTime time) {
  section_ = time;
}

void MapDrawing::EndRecord(double position, std::string_view listed_text, int record_length) {
  if (!first_position_) first_position_ = position;
  // The last byte is inclusive: position 100 with length 4 gives 103. A length of 0 or below
  // counts as 1, so the end never falls before the start.
  last_position_ = position + (record_length > 0 ? record_length : 1) - 1;
  if (record_marks_.empty()) return;
  char number[kNumberTextMax];
  std::string_view decimal(number, NumberText(PositionNumber(position), number));
  std::string title = "Position ";
  title += decimal.substr(decimal.find_first_not_of(' '));
  title += " $";
  title += PositionHex(position).text();
  title += '\n';
  title += ListedDescription(listed_text, record_length, description_);
  for (DrawnMark& drawn : record_marks_) {
    drawn.title = title;
    marks_.push_back(std::move(drawn));
  }
  record_marks_.clear();
}

}  // namespace terravex
