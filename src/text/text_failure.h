// The one error of the text engine: a number it cannot write, because the value is not finite
// or lies beyond the range of the whole numbers it is converted to. Its message is "Overflow".
// Whoever drives the engine decides what the failure ends.
#pragma once

#include <stdexcept>

namespace terravex {

class TextFailure : public std::runtime_error {
 public:
  TextFailure() : std::runtime_error("Overflow") {}
};

}  // namespace terravex
