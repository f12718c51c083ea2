// The marks of a map as the decoders report them: each with the time of day of its section,
// the line colour in force and the title of its record. A record's marks are kept only once the
// record has ended and its title is known, so a record cut short by a failure leaves none. At
// most kMarkLimit marks are kept; the marks beyond are only counted, so a file of any size gives
// a map of bounded size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/geometry_sink.h"

namespace terravex {

// A colour of the map's fixed palette, for a colour name of the listing.
struct PaletteColour {
  std::string_view name;  // as the listing writes it
  std::string_view svg;   // the SVG colour
};

// The palette: the listing's colour names, then the grey of any other name, then the colour of
// the lines and points before the first line colour record.
std::span<const PaletteColour> MapPalette();
std::uint8_t PaletteIndex(std::string_view colour_name);
constexpr std::uint8_t kOtherColour = 15;
constexpr std::uint8_t kNoLineColour = 16;

struct DrawnMark {
  Mark mark;            // its label is empty: the text is kept in label below
  std::string label;    // the frequency or the marker's name
  SectionTime section;  // the layer it is drawn in
  std::uint8_t colour;  // in the palette
  // "Position <position> $<hexadecimal position>", a line end and the record's description.
  std::string title;
};

class MapDrawing : public GeometrySink {
 public:
  static constexpr std::size_t kMarkLimit = 10000;

  void AddMark(const Mark& mark) override;
  void SetLineColour(std::string_view colour_name) override;
  void SetSectionTime(SectionTime time) override;
  void EndRecord(double position, std::string_view listed_text, int record_length) override;

  const std::vector<DrawnMark>& marks() const { return marks_; }
  // Marks reported beyond the limit.
  std::int64_t not_drawn() const { return not_drawn_; }
  // The first position decoded and the last byte of the last record, once a record has ended.
  std::optional<double> first_position() const { return first_position_; }
  double last_position() const { return last_position_; }

 private:
  std::vector<DrawnMark> marks_;
  std::vector<DrawnMark> record_marks_;  // of the record being decoded, still without a title
  std::int64_t not_drawn_ = 0;
  SectionTime section_ = SectionTime::Day;
  std::uint8_t colour_ = kNoLineColour;
  std::optional<double> first_position_;
  double last_position_ = 0;
  std::string description_;
};

}  // namespace terravex
