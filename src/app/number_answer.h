// The number forms of a position, as the start and stop are typed at the dialogue or given on
// the command line.
#pragma once

#include <optional>
#include <string_view>

namespace terravex {

// A position answer's value in the number forms of doc/terravex.1 (empty is 0), none beyond
// single precision. Rounded to single below 16,777,216; from there, where single precision
// skips whole numbers, the double nearest the typed number.
std::optional<double> ParseNumberAnswer(std::string_view answer);

// The same reading without the range check: a number beyond single precision is an infinity of
// its sign, so that a caller can tell a value out of range from a text that is no number.
std::optional<double> ParseNumberText(std::string_view answer);

// The text without the blanks (spaces and tabs) around it.
std::string_view TrimBlanks(std::string_view text);

}  // namespace terravex
