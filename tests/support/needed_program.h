// What a test needs from outside the build: a program on PATH or an installed file, looked up
// before the test runs it, so that a machine without it says which Debian package to install.
// For the tests of the POSIX build, which alone run outside programs.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace terravex::testkit {

// Nothing when `needed` (a command name, or a path from /) is there; otherwise the message
// "<needed> is needed for this test (Debian package <name>)", the package found in the
// project's package list by the file or command that shows it is present.
std::optional<std::string> MissingProgram(std::string_view needed);

// The same lookup over a given search path (folders separated as in PATH) and package list text.
std::optional<std::string> MissingProgram(std::string_view needed, std::string_view search_path,
                                          std::string_view package_list);

}  // namespace terravex::testkit

// Fails the test at once when what it needs is missing; for a test body or SetUp.
#define TERRAVEX_REQUIRE_INSTALLED(needed)                                                       \
  if (std::optional<std::string> terravex_missing = ::terravex::testkit::MissingProgram(needed)) \
  GTEST_FAIL() << *terravex_missing
