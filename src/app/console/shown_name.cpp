/*
 * Copies a name and, when asked, masks its control bytes one for one, so the length stays the
 * same.
 */
#include "app/console/shown_name.h"

namespace terravex {
namespace {

constexpr char kHiddenControl = '?';
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDelete = 127;

}  // namespace

std::string Shown(std::string_view text, NameBytes name_bytes) {
  std::string shown(text);
  if (name_bytes == NameBytes::ControlsHidden) {
    for (char& c : shown) {
      // Without the cast, a signed char from 128 up would compare below 32 and be masked.
      auto byte = static_cast<unsigned char>(c);
      if (byte < kFirstPrintable || byte == kDelete) c = kHiddenControl;
    }
  }
  return shown;
}

}  // namespace terravex
