// The one way a run ends early: a file or console operation failed, a record could not be
// read, or the input ran out. The decode run catches it, shows the message and ends with
// status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace terravex {

class RunFailure : public std::runtime_error {
 public:
  explicit RunFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace terravex
