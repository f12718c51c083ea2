// Bytes as they reach the screen. A terminal acts on control characters, so a file name or a
// piped answer holding an escape sequence could clear the screen or set the window's title;
// there each control character is shown as '?' instead, as ls does. A file or a pipe keeps
// every byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terravex {

// The character set a terminal reads its bytes in, which says where its controls are: in UTF-8,
// the characters U+0080 to U+009F (C2 80 to C2 9F), a lone byte 0x80 to 0x9F being part of a
// character; in a set of one byte per character, the bytes 0x80 to 0x9F.
enum class CharacterSet : std::uint8_t { Utf8, EightBit };

// How bytes are shown: as they are, or at a terminal of a character set with each control
// character (C0, DEL and C1) as '?'.
enum class ShownBytes : std::uint8_t { AsTheyAre, Utf8Terminal, EightBitTerminal };

// At a terminal (of that character set), or AsTheyAre for a file or a pipe.
ShownBytes ShownBytesFor(bool terminal, CharacterSet set);

// The bytes of `text` as they are shown.
std::string TextForDisplay(std::string_view text, ShownBytes shown);

}  // namespace terravex
