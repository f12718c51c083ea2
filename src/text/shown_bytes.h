// Bytes as they reach a terminal, by one rule for whatever the tool sends there: each control
// character but tab and line end (C0, DEL and C1) shows as '?', as ls does, so that a file name,
// an answer or a listing's text cannot clear the screen or retitle the window; at a UTF-8
// terminal a byte that is part of no character shows as '?' too, but for the one byte the tool
// writes itself in code page 437 (the listing's 0xDB rule), shown as its character. A file or a
// pipe keeps every byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terravex {

// A terminal's character set, which places its C1 controls: C2 80 to C2 9F in UTF-8 (where a
// byte 0x80 to 0x9F alone is part of a character), the bytes 0x80 to 0x9F in a one-byte set.
enum class CharacterSet : std::uint8_t { Utf8, EightBit };

// How bytes are shown: as they are, or by the rule at a terminal of a character set.
enum class ShownBytes : std::uint8_t { AsTheyAre, Utf8Terminal, EightBitTerminal };

// At a terminal (of that character set), or AsTheyAre for a file or a pipe.
ShownBytes ShownBytesFor(bool terminal, CharacterSet set);

// A stream of bytes on its way to a terminal, written in pieces: a character or a CR LF that the
// end of a piece cuts in two waits for the next piece, so pieces show as the whole would.
class TerminalText {
 public:
  explicit TerminalText(ShownBytes shown) : shown_(shown) {}

  // Appends to `out` the bytes as shown, but for a cut end that waits.
  void Show(std::string_view bytes, std::string& out);
  // Appends what waits, shown as it stands, since nothing more follows it.
  void Finish(std::string& out);
  bool waiting() const { return !waiting_.empty(); }

 private:
  void ShowWhole(std::string_view bytes, bool more_follows, std::string& out);

  ShownBytes shown_;
  std::string waiting_;
};

// The bytes of a whole `text` as they are shown; or appended to `out`.
std::string TextForDisplay(std::string_view text, ShownBytes shown);
void TextForDisplay(std::string_view text, ShownBytes shown, std::string& out);

}  // namespace terravex
