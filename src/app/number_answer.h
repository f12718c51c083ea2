// The number forms of a position, as the start and stop are typed at the dialogue or given on
// the command line.
#pragma once

#include <optional>
#include <string_view>

namespace terravex {

// The value of a position answer: blanks around it are ignored, an empty answer is 0, otherwise
// an optional sign, digits with an optional point and an optional exponent (E, D, e or d, an
// optional sign and digits). Anything else, or a value beyond the range of single precision, is
// no number. A value below 16,777,216 in magnitude is rounded to single precision; from there on
// single precision no longer holds every whole number, so the value is the double nearest the
// typed number.
std::optional<double> ParseNumberAnswer(std::string_view answer);

// The same reading without the range check: a number beyond single precision is an infinity of
// its sign, so that a caller can tell a value out of range from a text that is no number.
std::optional<double> ParseNumberText(std::string_view answer);

// The text without the blanks (spaces and tabs) around it.
std::string_view TrimBlanks(std::string_view text);

}  // namespace terravex
