// Bytes as they reach the screen. At a terminal each control character shows as '?', as ls
// does, so that a file name or piped answer cannot clear the screen or retitle the window; a
// file or a pipe keeps every byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terravex {

// A terminal's character set, which places its C1 controls: C2 80 to C2 9F in UTF-8 (where a
// byte 0x80 to 0x9F alone is part of a character), the bytes 0x80 to 0x9F in a one-byte set.
enum class CharacterSet : std::uint8_t { Utf8, EightBit };

// How bytes are shown: as they are, or at a terminal of a character set with each control
// character (C0, DEL and C1) as '?'.
enum class ShownBytes : std::uint8_t { AsTheyAre, Utf8Terminal, EightBitTerminal };

// At a terminal (of that character set), or AsTheyAre for a file or a pipe.
ShownBytes ShownBytesFor(bool terminal, CharacterSet set);

// The bytes of `text` as they are shown.
std::string TextForDisplay(std::string_view text, ShownBytes shown);

}  // namespace terravex
