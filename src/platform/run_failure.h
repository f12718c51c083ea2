// The one way a run ends early: a file or console operation failed, a record could not be
// read, or the input ran out. The decode run catches it, shows the message and ends with
// status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace terravex {

class RunFailure : public std::runtime_error {
 public:
  // A zero byte (in a typed name, say) is kept as "^@": the message is read back as a C string,
  // which would end at it.
  explicit RunFailure(const std::string& message) : std::runtime_error(ZeroBytesShown(message)) {}

 private:
  static std::string ZeroBytesShown(const std::string& message) {
    std::string shown;
    for (char c : message) {
      if (c == '\0') {
        shown += "^@";
      } else {
        shown += c;
      }
    }
    return shown;
  }
};

}  // namespace terravex
