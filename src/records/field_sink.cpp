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
  std::size_t length =
      piece == nullptr
          ? NumberText(field.value.number(), room)
          : static_cast<std::size_t>(FillDigitField(field.value.number(), piece->positions,
                                                    piece->has_point, piece->decimals,
                                                    piece->groups, room) -
                                     room);
  // The sign position of a plain number and the leading blanks of a digit field are layout.
  std::string_view digits(room, length);
  std::size_t first = digits.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

namespace {

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// A line of the description: without its blanks and an opening "| ".
std::string_view StrippedLine(std::string_view line) {
  auto trim = [](std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
  line = trim(line);
  if (line.starts_with('|')) line = trim(line.substr(1));
  return line;
}

}  // namespace

std::string_view DescriptionText(std::string_view listed_text, const TextCut* cuts,
                                 std::size_t cut_count, std::string& out) {
  // The text without the cuts, then its lines stripped and joined in place: what is kept of a
  // line never lies before where the joined text has reached.
  out.clear();
  std::size_t kept_from = 0;
  for (std::size_t i = 0; i < cut_count; ++i) {
    if (cuts[i].from > kept_from) {
      out.append(listed_text.substr(kept_from, cuts[i].from - kept_from));
    }
    kept_from = std::max(kept_from, cuts[i].to);
  }
  if (kept_from < listed_text.size()) out.append(listed_text.substr(kept_from));
  std::size_t written = 0;
  for (std::size_t line_start = 0; line_start <= out.size();) {
    std::size_t line_end = line_start;
    while (line_end < out.size() && !IsLineEnd(out[line_end])) ++line_end;
    std::string_view line =
        StrippedLine(std::string_view(out).substr(line_start, line_end - line_start));
    if (!line.empty()) {
      std::size_t from = static_cast<std::size_t>(line.data() - out.data());
      std::size_t size = line.size();
      if (written > 0) out[written++] = '\n';
      std::copy(out.begin() + static_cast<std::ptrdiff_t>(from),
                out.begin() + static_cast<std::ptrdiff_t>(from + size),
                out.begin() + static_cast<std::ptrdiff_t>(written));
      written += size;
    }
    line_start = line_end + 1;
  }
  out.resize(written);
  return out;
}

}  // namespace terravex
