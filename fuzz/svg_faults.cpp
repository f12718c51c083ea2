// The harness's scan of an SVG map (see SvgFaults in decode_harness.h): one pass over the bytes
// with a stack of the open elements, strict enough for what the map writer emits.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/decode_harness.h"
#include "map/map_drawing.h"

namespace terravex::fuzz {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
constexpr std::string_view kMarkStart = "<g class=\"";

bool IsNameByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '-' || c == '_';
}

// The length of the valid UTF-8 sequence at text[i] (a byte of 0x80 or more), or 0. Written
// apart from the map writer's own test, so that a fault in that one is not shared.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

// A word "nan", "inf" or "infinity" in any case: what a number that is not finite prints as.
bool HoldsNotFinite(std::string_view text) {
  std::string word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      continue;
    }
    if (word == "nan" || word == "inf" || word == "infinity") return true;
    word.clear();
  }
  return false;
}

class SvgScan {
 public:
  explicit SvgScan(std::string_view svg) : svg_(svg) {}

  std::vector<std::string> Faults() {
    Bytes();
    Bound();
    if (!svg_.starts_with(kDeclaration)) {
      faults_.push_back("does not begin with the XML declaration");
    } else {
      Elements(kDeclaration.size());
    }
    return faults_;
  }

 private:
  void Fault(std::string what, std::size_t at) {
    faults_.push_back(what + " at byte " + std::to_string(at));
  }

  // Valid UTF-8 and no control character but the line end, nor U+FFFE or U+FFFF, anywhere.
  void Bytes() {
    for (std::size_t i = 0; i < svg_.size();) {
      auto code = static_cast<unsigned char>(svg_[i]);
      if (code >= 0x80) {
        std::size_t length = Utf8Length(svg_, i);
        if (length == 0) return Fault("holds a byte that is not valid UTF-8", i);
        std::string_view character = svg_.substr(i, length);
        if (character == "\xEF\xBF\xBE" || character == "\xEF\xBF\xBF") {
          return Fault("holds U+FFFE or U+FFFF, which XML does not allow", i);
        }
        if (length == 2 && character[0] == '\xC2' &&
            static_cast<unsigned char>(character[1]) <= 0x9F) {
          return Fault("holds a control character of U+0080 to U+009F", i);
        }
        i += length;
        continue;
      }
      if ((code < 0x20 && code != '\n') || code == 0x7F) {
        return Fault("holds the control byte " + std::to_string(code), i);
      }
      ++i;
    }
  }

  // The marks and the size bound; a mark is a group with a class whose first child is its title.
  void Bound() {
    std::size_t marks = 0;
    for (std::size_t at = svg_.find(kMarkStart); at != std::string_view::npos;
         at = svg_.find(kMarkStart, at + 1)) {
      std::size_t tag_end = svg_.find('>', at);
      if (tag_end != std::string_view::npos && svg_.substr(tag_end + 1).starts_with("<title>")) {
        ++marks;
      }
    }
    if (marks > MapDrawing::kMarkLimit) {
      faults_.push_back("draws " + std::to_string(marks) + " marks, more than the limit");
    }
    std::size_t bound = kSvgFixedBytes + marks * kSvgBytesPerMark;
    if (svg_.size() > bound) {
      faults_.push_back("takes " + std::to_string(svg_.size()) + " bytes for " +
                        std::to_string(marks) + " marks, more than " + std::to_string(bound));
    }
  }

  // Text between tags: entities only of XML, and no number that is not finite outside titles.
  void Text(std::size_t from, std::size_t to, bool in_title) {
    std::string_view text = svg_.substr(from, to - from);
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos;
         amp = text.find('&', amp + 1)) {
      std::string_view rest = text.substr(amp);
      if (std::none_of(std::begin(kEntities), std::end(kEntities),
                       [&](std::string_view entity) { return rest.starts_with(entity); })) {
        return Fault("has an '&' that begins no entity", from + amp);
      }
    }
    if (text.find('>') != std::string_view::npos) return Fault("has a bare '>'", from);
    if (!in_title && HoldsNotFinite(text)) Fault("has a number that is not finite", from);
  }

  // The elements after the declaration: one root, every tag closed by its own name.
  void Elements(std::size_t at) {
    std::vector<std::string_view> open;
    int roots = 0;
    std::size_t text_from = at;
    while (at < svg_.size()) {
      std::size_t lt = svg_.find('<', at);
      std::size_t text_to = lt == std::string_view::npos ? svg_.size() : lt;
      bool in_title = !open.empty() && open.back() == "title";
      if (open.empty()) {
        if (svg_.substr(text_from, text_to - text_from).find_first_not_of('\n') !=
            std::string_view::npos) {
          return Fault("has text outside the root element", text_from);
        }
      } else {
        Text(text_from, text_to, in_title);
      }
      if (lt == std::string_view::npos) break;
      if (svg_.substr(lt).starts_with("<!--")) {
        std::size_t end = svg_.find("-->", lt + 4);
        if (end == std::string_view::npos) return Fault("has an unclosed comment", lt);
        if (svg_.substr(lt + 4, end - lt - 4).find("--") != std::string_view::npos) {
          return Fault("has \"--\" inside a comment", lt);
        }
        at = text_from = end + 3;
        continue;
      }
      bool closing = svg_.substr(lt).starts_with("</");
      std::size_t name_at = lt + (closing ? 2 : 1);
      std::size_t name_end = name_at;
      while (name_end < svg_.size() && IsNameByte(svg_[name_end])) ++name_end;
      std::string_view name = svg_.substr(name_at, name_end - name_at);
      if (name.empty()) return Fault("has a tag without a name", lt);
      if (closing) {
        if (open.empty() || open.back() != name) {
          return Fault("closes <" + std::string(name) + "> where it is not open", lt);
        }
        if (name_end >= svg_.size() || svg_[name_end] != '>') return Fault("has a bad end tag", lt);
        open.pop_back();
        at = text_from = name_end + 1;
        continue;
      }
      std::optional<std::size_t> end = Attributes(name_end);
      if (!end) return;
      bool empty_element = svg_[*end] == '/';
      if (open.empty() && ++roots > 1) return Fault("has a second root element", lt);
      if (!empty_element) open.push_back(name);
      at = text_from = *end + (empty_element ? 2 : 1);
    }
    if (!open.empty()) faults_.push_back("leaves <" + std::string(open.back()) + "> open");
    if (roots == 0) faults_.push_back("has no root element");
  }

  // The attributes of a start tag from `at`; where its "/>" or ">" begins, or none after a fault.
  std::optional<std::size_t> Attributes(std::size_t at) {
    for (;;) {
      std::size_t name_at = svg_.find_first_not_of(" \n", at);
      if (name_at == std::string_view::npos) {
        Fault("has an unclosed tag", at);
        return std::nullopt;
      }
      if (svg_[name_at] == '>') return name_at;
      if (svg_.substr(name_at).starts_with("/>")) return name_at;
      if (name_at == at) {
        Fault("has no blank before an attribute", at);
        return std::nullopt;
      }
      std::size_t name_end = name_at;
      while (name_end < svg_.size() && IsNameByte(svg_[name_end])) ++name_end;
      if (name_end == name_at || !svg_.substr(name_end).starts_with("=\"")) {
        Fault("has an attribute without a quoted value", name_at);
        return std::nullopt;
      }
      std::size_t value_at = name_end + 2;
      std::size_t value_end = svg_.find('"', value_at);
      if (value_end == std::string_view::npos) {
        Fault("has an unclosed attribute value", value_at);
        return std::nullopt;
      }
      std::string_view value = svg_.substr(value_at, value_end - value_at);
      if (value.find('<') != std::string_view::npos) Fault("has a '<' in an attribute", value_at);
      Text(value_at, value_end, false);
      at = value_end + 1;
    }
  }

  std::string_view svg_;
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> SvgFaults(std::string_view svg) {
  return SvgScan(svg).Faults();
}

}  // namespace terravex::fuzz
