#include "app/command_line.h"

#include <algorithm>
#include <set>

#include "app/back_to_bytes.h"
#include "app/batch.h"
#include "app/diff_run.h"
#include "app/option_table.h"
#include "app/run_outcome.h"
#include "output/output_claims.h"
#include "output/type_list.h"
#include "platform/path_parts.h"
#include "platform/run_failure.h"
#include "text/ascii.h"

namespace terravex {
namespace {

constexpr std::string_view kVersion = "terravex 1.0\n";
constexpr std::string_view kProgram = "terravex: ";
constexpr std::string_view kHint = "Try 'terravex --help' for more information.";

// The operands of --rebuild and --patch, and the options they take; none when they fit.
OptionError BackToBytesError(const BatchOptions& options, const std::set<std::string_view>& given) {
  // Each way back: its option, its mode and its operands.
  struct Way {
    BackToBytes way;
    std::string_view option;
    OptionModes mode;
    std::size_t operands;
    std::string_view takes;
  };
  constexpr Way kWays[] = {
      {BackToBytes::Rebuild, "rebuild", OptionModes::Rebuild, 2, "RECORDS.jsonl and OUT"},
      {BackToBytes::Patch, "patch", OptionModes::Patch, 3, "ORIGINAL, LISTING.cod and OUT"},
      {BackToBytes::Set, "set", OptionModes::Set, 2, "FILE and OUT"},
  };
  const Way* run = nullptr;
  for (const Way& way : kWays) {
    if (!given.contains(way.option)) continue;
    if (run) {
      return "--" + std::string(run->option) + " cannot be used with --" + std::string(way.option);
    }
    run = &way;
  }
  if (run == nullptr) return std::nullopt;
  const std::string mode = "--" + std::string(run->option);
  for (std::string_view option : given) {
    if (!Includes(FindLongOption(option)->modes, run->mode)) {
      return mode + " cannot be used with --" + std::string(option) +
             ": it writes the bytes back, not a listing";
    }
  }
  if (options.files.size() != run->operands) {
    return mode + " takes " + std::string(run->takes) + ", not " +
           std::to_string(options.files.size()) + (options.files.size() == 1 ? " FILE" : " FILEs");
  }
  return std::nullopt;
}

// The operands of --diff and the options it takes; none when they fit.
OptionError DiffError(const BatchOptions& options, const std::set<std::string_view>& given) {
  for (std::string_view option : given) {
    if (!Includes(FindLongOption(option)->modes, OptionModes::Diff)) {
      return "--diff cannot be used with --" + std::string(option) +
             ": it compares two files, it does not list them";
    }
  }
  if (options.svg_map.place == ExtraOutput::Place::BesideListing) {
    return std::string("--diff draws its map into the file named: give --map=FILE.svg");
  }
  if (options.svg_map.to_standard_output()) {
    return std::string(
        "--diff writes its report to standard output: give the map a file, as --map=FILE.svg");
  }
  if (options.diff_stat && options.form == ListingForm::JsonLines) {
    return std::string(
        "--stat cannot be used with --format=jsonl: its last object holds the counts");
  }
  if (options.viewer_page.place == ExtraOutput::Place::BesideListing) {
    return std::string(
        "--diff writes its page into the file named: give --html=FILE.html, or --html=- for "
        "standard output");
  }
  // --html=- puts the page on standard output, where the report or the counts would go.
  if (options.viewer_page.to_standard_output() &&
      (options.diff_stat || options.form == ListingForm::JsonLines)) {
    return "--html=- writes the page to standard output in place of the report: give "
           "--html=FILE.html to have " +
           std::string(options.diff_stat ? "the counts" : "the JSON Lines") + " as well";
  }
  if (options.files.size() != 2) {
    return "--diff takes OLD and NEW, not " + std::to_string(options.files.size()) +
           (options.files.size() == 1 ? " FILE" : " FILEs");
  }
  if (options.files[0] == kStandardInputFile && options.files[1] == kStandardInputFile) {
    return std::string("standard input (the FILE -) can be read only once");
  }
  return std::nullopt;
}

// The one FILE of --textconv and the options it takes; none when they fit.
OptionError TextconvError(const BatchOptions& options, const std::set<std::string_view>& given) {
  for (std::string_view option : given) {
    if (!Includes(FindLongOption(option)->modes, OptionModes::Textconv)) {
      return "--textconv cannot be used with --" + std::string(option) +
             ": it writes the records of one FILE as lines for git";
    }
  }
  if (options.files.size() != 1) {
    return "--textconv takes one FILE, not " + std::to_string(options.files.size());
  }
  return std::nullopt;
}

OptionError BrokenRule(const std::set<std::string_view>& given) {
  for (const OptionRule& rule : OptionRules()) {
    if (!given.contains(rule.option)) continue;
    bool other_given = given.contains(rule.other);
    std::string option = "--" + std::string(rule.option);
    std::string other = "--" + std::string(rule.other);
    if (rule.pairing == Pairing::Excludes && other_given) {
      return option + " cannot be used with " + other + ": " + std::string(rule.why);
    }
    if (rule.pairing == Pairing::Needs && !other_given) {
      return option + " needs " + other + ": " + std::string(rule.why);
    }
  }
  return std::nullopt;
}

// A FILE whose folder --parents would keep must stay under the output folder.
bool LeavesTheFolder(std::string_view file) {
  std::size_t part_start = 0;
  for (;;) {
    std::size_t slash = file.find_first_of(kFolderSeparators, part_start);
    // Only a whole part equal to ".." counts, so "..lake.scn" passes. It counts at any depth, even
    // after a folder that makes up for it, as in "areas/../lake.scn". Without a further separator
    // the length is huge and substr cuts it to the rest of the name.
    if (file.substr(part_start, slash - part_start) == "..") return true;
    if (slash == std::string_view::npos) return false;
    part_start = slash + 1;
  }
}

// Starts from a fresh Command, so the options read before the error are dropped and cannot be
// acted on.
Command UsageError(std::string error) {
  Command command;
  command.action = Command::Action::UsageError;
  command.error = std::move(error);
  return command;
}

// The arguments in order, each taken once; an option whose own argument holds no value takes
// the next one.
class ArgumentCursor {
 public:
  explicit ArgumentCursor(const std::vector<std::string_view>& arguments) : arguments_(arguments) {}
  bool AtEnd() const { return next_ == arguments_.size(); }
  std::string_view Take() { return arguments_[next_++]; }
  std::optional<std::string_view> TakeValue() {
    if (AtEnd()) return std::nullopt;
    return Take();
  }

 private:
  const std::vector<std::string_view>& arguments_;
  std::size_t next_ = 0;
};

// The options of one argument with their values, in the order given; no value for an option
// whose value may be left out and was.
using FoundOptions = std::vector<std::pair<const OptionRow*, std::optional<std::string_view>>>;

// "--type=sc1" or "--type sc1"; body is the argument after its "--".
OptionError ReadLongOption(std::string_view body, ArgumentCursor& cursor, FoundOptions& found) {
  std::size_t equals = body.find('=');
  std::string_view name = body.substr(0, equals);
  const OptionRow* row = FindLongOption(name);
  if (row == nullptr) return "unknown option '--" + std::string(name) + "'";
  std::string_view value;
  if (equals != std::string_view::npos) {
    if (!row->takes_value()) return "option '--" + std::string(name) + "' takes no value";
    value = body.substr(equals + 1);
  } else if (row->value_optional()) {
    found.emplace_back(row, std::nullopt);
    return std::nullopt;
  } else if (row->takes_value()) {
    std::optional<std::string_view> next = cursor.TakeValue();
    if (!next) return "option '--" + std::string(name) + "' needs a value";
    value = *next;
  }
  found.emplace_back(row, value);
  return std::nullopt;
}

// A cluster of short options, "-cq", "-tsc1" or "-t sc1"; cluster is the argument after its "-".
OptionError ReadShortOptions(std::string_view cluster, ArgumentCursor& cursor,
                             FoundOptions& found) {
  for (std::size_t k = 0; k < cluster.size(); ++k) {
    const std::string shown = "-" + std::string(1, cluster[k]);
    const OptionRow* row = FindShortOption(cluster[k]);
    if (row == nullptr) return "unknown option '" + shown + "'";
    if (!row->takes_value()) {
      found.emplace_back(row, std::string_view());
      continue;
    }
    std::string_view value = cluster.substr(k + 1);
    if (value.empty() && row->value_optional()) {
      found.emplace_back(row, std::nullopt);
      break;
    }
    if (value.empty()) {
      std::optional<std::string_view> next = cursor.TakeValue();
      if (!next) return "option '" + shown + "' needs a value";
      value = *next;
    }
    found.emplace_back(row, value);
    break;
  }
  return std::nullopt;
}

// Reads the options into command's and the rest into its FILEs, noting the long names of the
// options given; a help, version or type list option sets the action and ends the reading.
OptionError ReadArguments(const std::vector<std::string_view>& arguments, Command& command,
                          std::set<std::string_view>& given) {
  BatchOptions& options = command.options;
  ArgumentCursor cursor(arguments);
  bool options_ended = false;
  while (!cursor.AtEnd()) {
    std::string_view argument = cursor.Take();
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      options.files.emplace_back(argument);  // "-" alone is a FILE too
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    FoundOptions found;
    OptionError error = argument.starts_with("--")
                            ? ReadLongOption(argument.substr(2), cursor, found)
                            : ReadShortOptions(argument.substr(1), cursor, found);
    if (error) return error;
    for (const auto& [row, value] : found) {
      if (row->action != Command::Action::Decode) {
        command.action = row->action;
        return std::nullopt;
      }
      if (OptionError refused = value ? row->apply(options, *value) : row->apply_alone(options)) {
        return refused;
      }
      given.insert(row->long_name);
    }
  }
  return std::nullopt;
}

// The FILEs of a decode and the options together; none when they fit.
OptionError DecodeError(const BatchOptions& options, const std::set<std::string_view>& given) {
  for (std::string_view option : given) {
    if (!Includes(FindLongOption(option)->modes, OptionModes::Decode)) {
      return "--" + std::string(option) + " needs --diff: it is an option of the comparison";
    }
  }
  if (options.files.empty()) return "no FILE given";
  if (OptionError error = BrokenRule(given)) return error;
  // Standard input can be read once; --name names it and nothing else.
  auto inputs = std::count(options.files.begin(), options.files.end(), kStandardInputFile);
  if (inputs > 1) return "standard input (the FILE -) can be read only once";
  if (inputs == 0 && given.contains("name")) {
    return "--name names standard input, given as the FILE -";
  }
  if (options.keep_folders) {
    for (const std::string& file : options.files) {
      if (LeavesTheFolder(file)) {
        return "--parents cannot keep the folder of '" + file +
               "': it leads out of the --output folder";
      }
    }
    // Standard input's name is no file's: a folder of it that is absolute or goes up is refused.
    const std::string& name = options.input_name;
    bool absolute = DrivePrefixLength(name) > 0 || (!name.empty() && IsFolderSeparator(name[0]));
    if (inputs > 0 && (LeavesTheFolder(name) || absolute)) {
      return "--parents cannot keep the folder of --name '" + name +
             "': it leads out of the --output folder (give a name below it)";
    }
  }
  // One map file holds the map of one scenery file; beside the listings there is one each.
  const std::string files = std::to_string(options.files.size());
  if (options.svg_map.place == ExtraOutput::Place::Named && options.files.size() > 1) {
    return "--map=FILE.svg draws the map of one FILE, not of " + files +
           "; --map alone draws NAME.svg beside each listing";
  }
  if (options.viewer_page.place == ExtraOutput::Place::Named && options.files.size() > 1) {
    return "--html=FILE.html shows one FILE, not " + files +
           "; --html alone writes NAME.html beside each listing";
  }
  // Standard output takes one output of the run: a map or page there leaves the listing to its
  // file, and the summary goes to standard error.
  const bool listing_to_stdout =
      options.listing_to_stdout || options.only || (inputs > 0 && options.output_folder.empty());
  for (const auto& [extra, option] :
       {std::pair{&options.svg_map, "--map=-"}, std::pair{&options.viewer_page, "--html=-"}}) {
    if (extra->to_standard_output() && listing_to_stdout) {
      return std::string(option) +
             " writes to standard output, where the listing goes (-c, --only, or the FILE - "
             "without -o): name a file, or send the listing to one";
    }
  }
  if (options.svg_map.to_standard_output() && options.viewer_page.to_standard_output()) {
    return std::string(
        "--map=- and --html=- would both write to standard output: name a file "
        "for one of them");
  }
  // "--map lake.svg lake.scn" once named the map: a FILE of the option's extension is refused,
  // never decoded as scenery.
  for (const std::string& file : options.files) {
    if (options.svg_map.place == ExtraOutput::Place::BesideListing &&
        EndsWithIgnoringCase(file, ".svg")) {
      return "'" + file + "' is an SVG file, not scenery: name the map as --map=" + file;
    }
    if (options.viewer_page.place == ExtraOutput::Place::BesideListing &&
        EndsWithIgnoringCase(file, ".html")) {
      return "'" + file + "' is a page, not scenery: name it as --html=" + file;
    }
  }
  return std::nullopt;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string_view>& arguments) {
  Command command;
  std::set<std::string_view> given;  // the long names of the options given
  OptionError error = ReadArguments(arguments, command, given);
  if (!error && command.action == Command::Action::Decode) {
    const BatchOptions& options = command.options;
    error = options.back_to_bytes != BackToBytes::None ? BackToBytesError(options, given)
            : options.diff                             ? DiffError(options, given)
            : options.textconv                         ? TextconvError(options, given)
                                                       : DecodeError(options, given);
  }
  if (!error) return command;
  // The options read so far stay: the files named are kept off standard error's message too.
  Command refused = UsageError(*error);
  refused.options = std::move(command.options);
  return refused;
}

std::string_view HelpText() {
  static const std::string help = MakeHelpText();
  return help;
}

std::string_view VersionText() {
  return kVersion;
}

namespace {

// Every file the command line names (OUT, --map=FILE.svg and --html=FILE.html included, and the
// file behind standard input when a FILE is -), as files no message may be written to: a run
// whose standard error leads to one is refused before any mode begins, and writes nothing at all.
void RefuseStandardErrorOnTheFilesNamed(const BatchOptions& options, Console& console,
                                        FileSystem& file_system) {
  OutputClaims claims;
  claims.ClaimStandardError(file_system.StandardErrorIdentity());
  std::vector<std::string> named = options.files;
  if (!options.base.empty()) named.push_back(options.base);
  for (const ExtraOutput* extra : {&options.svg_map, &options.viewer_page}) {
    if (extra->place == ExtraOutput::Place::Named && !extra->to_standard_output()) {
      named.push_back(extra->name);
    }
  }
  for (const std::string& name : named) {
    claims.ClaimInput(name == kStandardInputFile ? file_system.StandardInputIdentity()
                                                 : file_system.Identify(name),
                      OutputClaims::kWholeRun, name);
  }
  RefuseStandardErrorOnItsFiles(claims, console);
}

int RunMode(const BatchOptions& options, Console& console, FileSystem& file_system, Clock& clock) {
  if (options.back_to_bytes != BackToBytes::None) {
    return RunBackToBytes(options, console, file_system);
  }
  if (options.diff) return RunDiff(options, console, file_system);
  if (options.textconv) return RunRecordLines(options, console, file_system);
  return RunBatch(options, console, file_system, clock);
}

}  // namespace

int RunCommandLine(const std::vector<std::string_view>& arguments, Console& console,
                   FileSystem& file_system, Clock& clock) {
  Command command = ParseCommandLine(arguments);
  // A message that could not be written to standard error is a failure of the run too, where
  // the mode's status did not already say so: --diff calls it trouble.
  const int failure_status = command.options.diff ? kStatusTrouble : kStatusRunFailure;
  const auto with_errors_written = [&](int status) {
    if (!console.ErrorsLost()) return status;
    return command.options.diff || status == kStatusDone ? failure_status : status;
  };
  switch (command.action) {
    case Command::Action::Help:
    case Command::Action::Version:
    case Command::Action::ListTypes: {
      std::string text = command.action == Command::Action::ListTypes ? TypeListing()
                         : command.action == Command::Action::Help    ? std::string(HelpText())
                                                                      : std::string(kVersion);
      try {
        console.Write(text.data(), text.size());
      } catch (const RunFailure& failure) {
        console.WriteError(std::string(kProgram) + failure.what());
        return kStatusRunFailure;
      }
      return kStatusDone;
    }
    case Command::Action::UsageError:
    case Command::Action::Decode: {
      const BatchOptions& options = command.options;
      const bool decode = command.action == Command::Action::Decode &&
                          options.back_to_bytes == BackToBytes::None && !options.diff &&
                          !options.textconv;
      if (std::optional<std::string> shared = decode ? SharedOutputError(options) : std::nullopt) {
        command.action = Command::Action::UsageError;
        command.error = *shared;
      }
      const bool usage_error = command.action == Command::Action::UsageError;
      // Before any message: a usage error is not written over a file the command names either.
      try {
        RefuseStandardErrorOnTheFilesNamed(options, console, file_system);
      } catch (const RunFailure& failure) {
        console.WriteError(std::string(kProgram) + failure.what());
        return usage_error ? kStatusUsageError : failure_status;
      }
      if (usage_error) break;
      return with_errors_written(RunMode(options, console, file_system, clock));
    }
  }
  console.WriteError(std::string(kProgram) + command.error);
  console.WriteError(kHint);
  return kStatusUsageError;
}

}  // namespace terravex
