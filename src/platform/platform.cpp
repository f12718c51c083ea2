// The parts of the platform layer that every system shares: the wording of failures and the
// comparison of names without regard to letter case.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace terravex {
namespace {

// Bytes outside a to z, those of UTF-8 sequences included, pass unchanged whatever the locale; 'c'
// becomes 'c' - 'a' + 'A' = 'C'.
char AsciiUpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first: std::equal takes no end for b and would read past a shorter
  // one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpperChar(x) == AsciiUpperChar(y);
         });
}

}  // namespace

std::string FileFailure(std::string_view what, std::string_view name, std::string_view reason) {
  std::string message(what);
  message += ' ';
  message += name;
  message += ": ";
  message += reason;
  return message;
}

std::string FileFailure(std::string_view what, std::string_view name, int error_number) {
  // The text is copied into the message before a later strerror call can overwrite it.
  return FileFailure(what, name, std::string_view(std::strerror(error_number)));
}

std::string OutputIsSceneryFailure(std::string_view name) {
  return "Cannot create " + std::string(name) + ": it leads to the scenery file";
}

std::string FirstNameIgnoringCase(const std::vector<std::string>& names, std::string_view wanted) {
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    // The smallest match in byte order wins, so the folder's listing order doesn't matter: of
    // "a.dat" and "A.DAT", "A.DAT" is returned.
    if (EqualIgnoringCase(name, wanted) && (best == nullptr || name < *best)) best = &name;
  }
  // An empty result means no match, which OpenScenery tests for.
  return best ? *best : std::string();
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpperChar(c);
  return upper;
}

}  // namespace terravex
