// Names as they reach the screen. A terminal acts on control bytes, so a file named with an
// escape sequence could clear the screen or set the window's title; a file or a pipe keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terravex {

// How names reach the screen: as they are, or, at a terminal, with each control byte (below 32,
// and 127) shown as '?', as ls does.
enum class NameBytes : std::uint8_t { AsTheyAre, ControlsHidden };

// The bytes of `text` as they are shown.
std::string Shown(std::string_view text, NameBytes name_bytes);

// ControlsHidden for a terminal, AsTheyAre for anything else.
inline NameBytes NameBytesFor(bool terminal) {
  return terminal ? NameBytes::ControlsHidden : NameBytes::AsTheyAre;
}

}  // namespace terravex
