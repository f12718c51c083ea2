// The command line's options, one row each: the names, the value, the help lines, the modes it
// goes with and what it sets. --help, the bash completion's list and the parser come from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace terravex {

// A usage error's text, or none.
using OptionError = std::optional<std::string>;

// The modes of a run an option may be given in; a bit each.
enum class OptionModes : std::uint8_t {
  Decode = 1,     // a listing (and its map, page or summary) of each FILE
  Rebuild = 2,    // --rebuild
  Patch = 4,      // --patch
  Diff = 8,       // --diff
  Textconv = 16,  // --textconv
  Set = 32,       // --set
  Every = Decode | Rebuild | Patch | Diff | Textconv | Set,
};

constexpr OptionModes operator|(OptionModes a, OptionModes b) {
  return static_cast<OptionModes>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr bool Includes(OptionModes modes, OptionModes mode) {
  return (static_cast<std::uint8_t>(modes) & static_cast<std::uint8_t>(mode)) != 0;
}

struct OptionRow {
  char short_name;  // kNoShortName: the long name only
  std::string_view long_name;
  std::string_view value;  // the value's name in --help, as in --type=scn|sc1; empty: no value
  OptionModes modes;
  Command::Action action;  // Decode for a setting; help, version and type list act at once
  OptionError (*apply)(BatchOptions&, std::string_view value);
  // --help's lines for it, '\n' between them; one that starts with '\n' starts under the option.
  std::string_view help;
  // What the option alone means, when its value may be left out: then a value is given only
  // after "=", never as the next argument.
  OptionError (*apply_alone)(BatchOptions&) = nullptr;

  bool takes_value() const { return !value.empty(); }
  bool value_optional() const { return apply_alone != nullptr; }
};

inline constexpr char kNoShortName = '\0';  // no argument holds it

// Options that cannot work together: given both, or the first without the second, one of them
// would be dropped without a word.
enum class Pairing { Excludes, Needs };
struct OptionRule {
  std::string_view option;
  Pairing pairing;
  std::string_view other;
  std::string_view why;
};

// Every option, in the order --help shows them.
std::span<const OptionRow> OptionRows();

// The pairings of a decode's options, checked in this order.
std::span<const OptionRule> OptionRules();

const OptionRow* FindShortOption(char name);
const OptionRow* FindLongOption(std::string_view name);

// The option as --help names it: "  -t, --type=scn|sc1" or "      --parents".
std::string HelpColumn(const OptionRow& row);

// The text of --help, its option lines made from the rows.
std::string MakeHelpText();

}  // namespace terravex
