// The forms a position takes on the command line: the plain numbers of the dialogue's answers,
// and the forms the listing's position prefix writes, so that a position can be copied from a
// listing as it stands.
#pragma once

#include <optional>
#include <string_view>

namespace terravex {

// A position text's value, blanks ignored: "$4A", "0x4A", "4Ah", "1,234", "%1,234,567", or a plain
// number as ParseNumberText reads it; else none. Syntax only: the caller checks the range.
std::optional<double> ParsePositionText(std::string_view text);

}  // namespace terravex
