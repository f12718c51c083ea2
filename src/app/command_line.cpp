#include "app/command_line.h"

#include <algorithm>

#include "app/batch.h"
#include "app/name_ending.h"
#include "app/position_text.h"
#include "app/run_outcome.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr std::string_view kHelp =
    R"(Usage: terravex
       terravex [OPTIONS] FILE...
Decode flight-simulator scenery files (SCN, or SC1 from a scenery designer) into text listings.

With no arguments, terravex asks for the scenery type, the file name and the positions to
decode, and writes NAME.cod (the listing) and NAME.map. With FILE arguments it decodes each
FILE without asking; NAME is then FILE without its extension.

Options:
  -t, --type=scn|sc1  the scenery type (default: sc1 for a FILE ending in .sc1, else scn)
  -s, --start=N       the position to start decoding at (default: 1); N as the listing
                      writes it works too: $4A, 0x4A, 4Ah, 1,234
  -e, --stop=N        the position to stop decoding at (default: the end of the file)
  -o, --output=DIR    write NAME.cod and NAME.map into DIR instead of beside FILE
  -c, --stdout        write the listing to standard output, and no map
      --map=FILE.svg  also draw the decoded records as an SVG map in FILE.svg (one FILE)
  -q, --quiet         show nothing on standard error but failures
  -h, --help          show this help and exit
  -V, --version       show the version and exit
      --              take every later argument as a FILE

Exit status: 0 when every FILE was decoded, 1 when any failed, 2 for a usage error.
)";
constexpr std::string_view kVersion = "terravex 1.0\n";
constexpr std::string_view kProgram = "terravex: ";
constexpr std::string_view kHint = "Try 'terravex --help' for more information.";

// A usage error's text, or none.
using OptionError = std::optional<std::string>;

OptionError SetType(BatchOptions& options, std::string_view value) {
  std::string type = AsciiUpper(value);
  if (type == "SCN") {
    options.kind = SceneryKind::Scn;
  } else if (type == "SC1") {
    options.kind = SceneryKind::Sc1;
  } else {
    return "bad type '" + std::string(value) + "' for --type (scn or sc1)";
  }
  return std::nullopt;
}

// A position in the number forms of the dialogue's answers or those the listing writes. An empty
// value is refused: at the dialogue an empty answer is 0, on a command line it is an empty
// variable.
OptionError ParsePosition(std::string_view value, std::string_view option, double& position) {
  std::optional<double> number = ParsePositionText(value);
  if (!number) {
    return "bad position '" + std::string(value) + "' for --" + std::string(option);
  }
  position = *number;
  return std::nullopt;
}

OptionError SetStart(BatchOptions& options, std::string_view value) {
  return ParsePosition(value, "start", options.start);
}

OptionError SetStop(BatchOptions& options, std::string_view value) {
  double stop = 0;
  OptionError error = ParsePosition(value, "stop", stop);
  if (!error) options.stop = stop;
  return error;
}

OptionError SetOutput(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty folder name for --output";
  options.output_folder = value;
  return std::nullopt;
}

OptionError SetStdout(BatchOptions& options, std::string_view) {
  options.listing_to_stdout = true;
  return std::nullopt;
}

// A name with the extension of a scenery file. As the map's name it is refused: "--map *.scn"
// would take the first scenery file of the folder for the map's name and overwrite it.
bool NamesSceneryFile(std::string_view name) {
  return EndsWithIgnoringCase(name, ".SCN") || EndsWithIgnoringCase(name, ".SC1");
}

OptionError SetSvgMap(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty file name for --map";
  if (NamesSceneryFile(value)) {
    return "--map names the scenery file '" + std::string(value) +
           "'; give the SVG file's name, as in --map=FILE.svg";
  }
  options.svg_map = value;
  return std::nullopt;
}

OptionError SetQuiet(BatchOptions& options, std::string_view) {
  options.quiet = true;
  return std::nullopt;
}

OptionError NoSetting(BatchOptions&, std::string_view) {
  return std::nullopt;
}

struct OptionSpec {
  char short_name;  // kNoShortName: the long name only
  std::string_view long_name;
  bool takes_value;
  Command::Action action;  // kDecode for a setting; the help and the version act at once
  OptionError (*apply)(BatchOptions&, std::string_view value);
};

constexpr char kNoShortName = '\0';  // no argument holds it

constexpr OptionSpec kOptions[] = {
    {'t', "type", true, Command::Action::kDecode, SetType},
    {'s', "start", true, Command::Action::kDecode, SetStart},
    {'e', "stop", true, Command::Action::kDecode, SetStop},
    {'o', "output", true, Command::Action::kDecode, SetOutput},
    {'c', "stdout", false, Command::Action::kDecode, SetStdout},
    {kNoShortName, "map", true, Command::Action::kDecode, SetSvgMap},
    {'q', "quiet", false, Command::Action::kDecode, SetQuiet},
    {'h', "help", false, Command::Action::kHelp, NoSetting},
    {'V', "version", false, Command::Action::kVersion, NoSetting},
};

const OptionSpec* FindShort(char name) {
  auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                         [&](const OptionSpec& row) { return row.short_name == name; });
  return it == std::end(kOptions) ? nullptr : &*it;
}

const OptionSpec* FindLong(std::string_view name) {
  auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                         [&](const OptionSpec& row) { return row.long_name == name; });
  return it == std::end(kOptions) ? nullptr : &*it;
}

Command UsageError(std::string error) {
  Command command;
  command.action = Command::Action::kUsageError;
  command.error = std::move(error);
  return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string_view>& arguments) {
  Command command;
  BatchOptions& options = command.options;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      options.files.emplace_back(argument);  // "-" alone is a FILE too
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // The next argument as an option's value, when the option's own argument holds none.
    auto next_value = [&]() -> std::optional<std::string_view> {
      if (i + 1 == arguments.size()) return std::nullopt;
      return arguments[++i];
    };

    // One option with its value ("--type=sc1", "--type sc1"), or a cluster of short ones
    // ("-cq", "-tsc1", "-t sc1").
    std::vector<std::pair<const OptionSpec*, std::string_view>> found;
    if (argument.starts_with("--")) {
      std::string_view body = argument.substr(2);
      std::size_t equals = body.find('=');
      std::string_view name = body.substr(0, equals);
      const OptionSpec* row = FindLong(name);
      if (row == nullptr) return UsageError("unknown option '--" + std::string(name) + "'");
      std::string_view value;
      if (equals != std::string_view::npos) {
        if (!row->takes_value) {
          return UsageError("option '--" + std::string(name) + "' takes no value");
        }
        value = body.substr(equals + 1);
      } else if (row->takes_value) {
        std::optional<std::string_view> next = next_value();
        if (!next) return UsageError("option '--" + std::string(name) + "' needs a value");
        value = *next;
      }
      found.emplace_back(row, value);
    } else {
      for (std::size_t k = 1; k < argument.size(); ++k) {
        const OptionSpec* row = FindShort(argument[k]);
        if (row == nullptr) {
          return UsageError("unknown option '-" + std::string(1, argument[k]) + "'");
        }
        if (!row->takes_value) {
          found.emplace_back(row, std::string_view());
          continue;
        }
        std::string_view value = argument.substr(k + 1);
        if (value.empty()) {
          std::optional<std::string_view> next = next_value();
          if (!next) {
            return UsageError("option '-" + std::string(1, argument[k]) + "' needs a value");
          }
          value = *next;
        }
        found.emplace_back(row, value);
        break;
      }
    }
    for (const auto& [row, value] : found) {
      if (row->action != Command::Action::kDecode) {
        command.action = row->action;
        return command;
      }
      if (OptionError error = row->apply(options, value)) return UsageError(*error);
    }
  }
  if (options.files.empty()) return UsageError("no FILE given");
  // One map file holds the map of one scenery file.
  if (!options.svg_map.empty() && options.files.size() > 1) {
    return UsageError("--map draws the map of one FILE, not of " +
                      std::to_string(options.files.size()));
  }
  return command;
}

std::string_view HelpText() {
  return kHelp;
}

std::string_view VersionText() {
  return kVersion;
}

int RunCommandLine(const std::vector<std::string_view>& arguments, Console& console,
                   FileSystem& file_system, Clock& clock) {
  Command command = ParseCommandLine(arguments);
  switch (command.action) {
    case Command::Action::kHelp:
    case Command::Action::kVersion: {
      std::string_view text = command.action == Command::Action::kHelp ? kHelp : kVersion;
      try {
        console.Write(text.data(), text.size());
      } catch (const RunFailure& failure) {
        console.WriteError(std::string(kProgram) + failure.what());
        return kStatusRunFailure;
      }
      return kStatusDone;
    }
    case Command::Action::kUsageError:
      console.WriteError(std::string(kProgram) + command.error);
      console.WriteError(kHint);
      return kStatusUsageError;
    case Command::Action::kDecode:
      break;
  }
  return RunBatch(command.options, console, file_system, clock);
}

}  // namespace terravex
