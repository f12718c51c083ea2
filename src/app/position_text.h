// The forms a position takes on the command line: the plain numbers of the dialogue's answers,
// and the forms the listing's position prefix writes, so that a position can be copied from a
// listing as it stands.
#pragma once

#include <optional>
#include <string_view>

namespace terravex {

// The value of a position text, blanks around it ignored: hexadecimal as "$4A", "0x4A" or "4Ah";
// decimal with thousands commas as "1,234"; the listing's mark of a number too wide for its
// field, "%" before a decimal ("%1,234,567"); or a plain number as ParseNumberText reads it.
// Only the syntax is read: a value too large for any position comes back as it is, for the
// caller's range check. An empty text or any other form is none.
std::optional<double> ParsePositionText(std::string_view text);

}  // namespace terravex
