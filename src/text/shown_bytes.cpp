#include "text/shown_bytes.h"

#include "text/utf8.h"

namespace terravex {
namespace {

constexpr char kHiddenControl = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;
constexpr char32_t kFirstC1Character = 0x80;
constexpr char32_t kLastC1Character = 0x9F;
// The lead bytes that may begin a character of more than one byte.
constexpr unsigned char kFirstLead = 0xC2;
constexpr unsigned char kLastLead = 0xF4;

// The byte the tool writes itself in code page 437 (the listing's rule) and the UTF-8 form of
// its character, a full block.
constexpr unsigned char kOwnCodePageByte = 0xDB;
constexpr std::string_view kOwnCodePageCharacter = "\xE2\x96\x88";

bool IsC1Byte(unsigned char byte) {
  return byte >= kFirstC1 && byte <= kLastC1;
}

// A one-byte control but tab and line end; a CR counts as a line end only before an LF.
bool IsHiddenControl(std::string_view bytes, std::size_t at) {
  auto byte = static_cast<unsigned char>(bytes[at]);
  if (byte == '\t' || byte == '\n') return false;
  if (byte == '\r') return at + 1 >= bytes.size() || bytes[at + 1] != '\n';
  return byte < kFirstPrintable || byte == kDelete;
}

}  // namespace

ShownBytes ShownBytesFor(bool terminal, CharacterSet set) {
  if (!terminal) return ShownBytes::AsTheyAre;
  return set == CharacterSet::Utf8 ? ShownBytes::Utf8Terminal : ShownBytes::EightBitTerminal;
}

void TerminalText::Show(std::string_view bytes, std::string& out) {
  if (shown_ == ShownBytes::AsTheyAre) {
    out.append(bytes);
    return;
  }
  if (waiting_.empty()) {
    ShowWhole(bytes, true, out);
    return;
  }
  std::string joined = std::move(waiting_);
  waiting_.clear();
  joined.append(bytes);
  ShowWhole(joined, true, out);
}

void TerminalText::Finish(std::string& out) {
  std::string rest = std::move(waiting_);
  waiting_.clear();
  ShowWhole(rest, false, out);
}

void TerminalText::ShowWhole(std::string_view bytes, bool more_follows, std::string& out) {
  out.reserve(out.size() + bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[at]);
    bool last = at + 1 == bytes.size();
    if (byte < kFirstC1) {
      // A CR at the end may be the first half of a line end.
      if (byte == '\r' && last && more_follows) {
        waiting_.assign(1, '\r');
        return;
      }
      out += IsHiddenControl(bytes, at) ? kHiddenControl : bytes[at];
      ++at;
      continue;
    }
    if (shown_ == ShownBytes::EightBitTerminal) {
      out += IsC1Byte(byte) ? kHiddenControl : bytes[at];
      ++at;
      continue;
    }
    Utf8Character c = ReadUtf8(bytes, at);
    if (c.well_formed()) {
      bool control = c.code >= kFirstC1Character && c.code <= kLastC1Character;
      if (control) {
        out += kHiddenControl;
      } else {
        out.append(bytes.substr(at, c.length));
      }
      at += c.length;
      continue;
    }
    // The start of a character that the end of this piece may cut waits for the rest.
    if (more_follows && at + c.length == bytes.size() && byte >= kFirstLead && byte <= kLastLead) {
      waiting_.assign(bytes.substr(at));
      return;
    }
    if (byte == kOwnCodePageByte) {
      out.append(kOwnCodePageCharacter);
    } else {
      out += kHiddenControl;
    }
    ++at;
  }
}

std::string TextForDisplay(std::string_view text, ShownBytes shown) {
  std::string out;
  TextForDisplay(text, shown, out);
  return out;
}

void TextForDisplay(std::string_view text, ShownBytes shown, std::string& out) {
  TerminalText terminal(shown);
  terminal.Show(text, out);
  terminal.Finish(out);
}

}  // namespace terravex
