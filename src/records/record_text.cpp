#include "records/record_text.h"

#include <algorithm>

namespace terravex {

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

std::string_view DescriptionText(std::string_view listed_text, std::span<const TextCut> cuts,
                                 std::string& out) {
  // The text without the cuts, then its lines stripped and joined in place: what is kept of a
  // line never lies before where the joined text has reached.
  out.clear();
  std::size_t kept_from = 0;
  for (const TextCut& cut : cuts) {
    if (cut.from > kept_from) out.append(listed_text.substr(kept_from, cut.from - kept_from));
    kept_from = std::max(kept_from, cut.to);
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
