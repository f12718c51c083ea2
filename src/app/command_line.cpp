/*
 * Turns the program's arguments into a Command and carries it out. Each option is looked up in one
 * table, whose row names the setter that checks its value and stores it in the options, while the
 * long names of the options met gather in a set. Rules that join several options or FILEs are
 * tested only after the last argument, so they hold in whatever order the options are typed. The
 * help, the version and the type list end the parse where they are met. Running the command then
 * prints a text, hands the options to the batch or to the bytes writer, or reports a usage error.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "app/back_to_bytes.h"
#include "app/batch.h"
#include "app/position_text.h"
#include "app/run_outcome.h"
#include "platform/path_parts.h"
#include "output/type_list.h"
#include "platform/run_failure.h"
#include "records/record_framing.h"
#include "text/ascii.h"

namespace terravex {
namespace {

// A raw string, printed exactly as it stands, so its spaces and line breaks are the layout the
// user sees, and a closing parenthesis followed by a double quote would end it. It is not built
// from kOptions: a new or changed row there needs its lines edited here by hand.
constexpr std::string_view kHelp =
    R"(Usage: terravex
       terravex [OPTIONS] FILE...
       terravex --rebuild RECORDS.jsonl OUT
       terravex --patch ORIGINAL LISTING.cod OUT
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
      --parents       keep each FILE's folder under DIR, as in DIR/areas/lake.cod
  -c, --stdout        write the listing to standard output, and no map
      --map=FILE.svg  also draw the decoded records as an SVG map in FILE.svg (one FILE)
      --html=FILE.html
                      also write a viewer page: the map beside the listing (one FILE, at
                      most 16 MiB of it; choose a stretch with -s and -e)
  -j, --jobs=N        decode N FILEs at once, each on a thread of its own (default: 1;
                      0: one per core); not with --stdout
      --name=NAME     decode standard input, the FILE -, as the file NAME (default: stdin);
                      its listing goes to standard output unless -o names a folder
      --format=text|jsonl  the listing as text (NAME.cod, the default) or as JSON Lines,
                      one object per record with typed fields (NAME.jsonl)
      --only=LIST     list only the record types of LIST, to standard output: codes (05,1D),
                      ranges (24-2A) and family names as --list-types shows them
      --summary       after each FILE, a table of the record types met (to standard error
                      when the listing goes to standard output), and a total over several
      --no-listing    with --summary: write nothing but the table, in tab-separated lines
                      when standard output is not a terminal
      --list-types    show the record types (code, name, family, length) and exit
      --rebuild       write the bytes that RECORDS.jsonl (of --format=jsonl) holds to OUT:
                      the file back, or a range at its positions with zeros before it
      --patch         write to OUT a copy of ORIGINAL with the bytes that LISTING.cod
                      shows, edited or not; OUT may be - for standard output
  -q, --quiet         show nothing on standard error but failures
  -h, --help          show this help and exit
  -V, --version       show the version and exit
      --              take every later argument as a FILE

Every output is checked against every FILE, every other output and standard output
before anything is emptied; an output that another run is writing is refused.

Exit status: 0 when every FILE was decoded, 1 when any failed, 2 for a usage error,
3 for an internal error. A reader that closes the pipe of -c ends the run quietly.
)";
constexpr std::string_view kVersion = "terravex 1.0\n";
constexpr std::string_view kProgram = "terravex: ";
constexpr std::string_view kHint = "Try 'terravex --help' for more information.";

// A usage error's text, or none.
using OptionError = std::optional<std::string>;

// The letter case of the value does not matter: "sc1", "Sc1" and "SC1" all choose Sc1. The message
// quotes the value as it was typed, not the upper-case copy.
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

// A position in the dialogue's or the listing's forms, syntax only (the setter checks the range).
// Empty is refused: an empty answer is 0 at the dialogue, on a command line an empty variable.
OptionError ParsePosition(std::string_view value, std::string_view option, double& position) {
  std::optional<double> number = ParsePositionText(value);
  if (!number) {
    return "bad position '" + std::string(value) + "' for --" + std::string(option);
  }
  // Written only when the text parsed; on an error the caller's variable keeps its value, and the
  // setters return before they use it.
  position = *number;
  return std::nullopt;
}

// The limit is a double so that a position can be compared before anything turns it into an
// integer; a double holds a 32-bit whole number exactly, so the comparison has no rounding of its
// own.
constexpr double kLastPosition = static_cast<double>(kLastWholePosition);

// The whole position a value addresses: the decode rounds to the nearest, ties to even.
double WholePositionOf(double value) {
  // In the default rounding mode 1.5 gives 2 and 2.5 gives 2 as well. At the lower edge 0.5 gives
  // 0, which SetStart refuses, while 0.6 gives 1, which it takes.
  return std::nearbyint(value);
}

OptionError OutOfRange(std::string_view value, std::string_view option, std::string_view range) {
  return "--" + std::string(option) + " '" + std::string(value) + "' is out of range (" +
         std::string(range) + ")";
}

// The start must address a byte: a decode from 0 or below would only empty the outputs.
OptionError SetStart(BatchOptions& options, std::string_view value) {
  double start = 0;
  if (OptionError error = ParsePosition(value, "start", start)) return error;
  double whole = WholePositionOf(start);
  // Written as a negated range so that a NaN is refused too: both comparisons are false for it,
  // and the negation makes that an error. The test is on the rounded position, so 2147483647.5,
  // which rounds to the even 2147483648, is out of range.
  if (!(whole >= 1 && whole <= kLastPosition)) {
    return OutOfRange(value, "start", "a position from 1 to 2147483647");
  }
  // The value is stored as given, not rounded; the rounded one served only for the check.
  options.start = start;
  return std::nullopt;
}

// Below the start the stop still decodes one record; beyond the 32-bit positions it overflows.
OptionError SetStop(BatchOptions& options, std::string_view value) {
  double stop = 0;
  if (OptionError error = ParsePosition(value, "stop", stop)) return error;
  // The finiteness test is needed beside the upper limit, as a NaN or a negative infinity is not
  // greater than anything and would pass. There is no lower limit: 0 or a negative stop is
  // accepted.
  if (!std::isfinite(stop) || WholePositionOf(stop) > kLastPosition) {
    return OutOfRange(value, "stop", "a position of at most 2147483647");
  }
  options.stop = stop;
  return std::nullopt;
}

// An empty value, as from "--output=" or an unset shell variable, is an error here. Whether the
// folder exists is not asked at this point.
OptionError SetOutput(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty folder name for --output";
  options.output_folder = value;
  return std::nullopt;
}

OptionError SetParents(BatchOptions& options, std::string_view) {
  options.keep_folders = true;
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

// The same guard as for --map: in "terravex --html lake.scn" the option takes lake.scn as its
// value, and the extension, in any letter case, gives the mistake away before the scenery file
// could be overwritten.
OptionError SetViewerPage(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty file name for --html";
  if (NamesSceneryFile(value)) {
    return "--html names the scenery file '" + std::string(value) +
           "'; give the page's name, as in --html=FILE.html";
  }
  options.viewer_page = value;
  return std::nullopt;
}

OptionError SetQuiet(BatchOptions& options, std::string_view) {
  options.quiet = true;
  return std::nullopt;
}

OptionError SetJobs(BatchOptions& options, std::string_view value) {
  int jobs = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  // The whole value must be the number: "4x" stops the conversion before the end, " 4" and "+4" do
  // not start one, and a number too large for an int sets the error code. A minus sign does parse,
  // so -1 needs the test for a negative.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || jobs < 0) {
    return "bad number of jobs '" + std::string(value) +
           "' for --jobs (a whole number, 0 for one per core)";
  }
  // 0 is stored as it is; the setter does not turn it into a number of cores.
  options.jobs = jobs;
  return std::nullopt;
}

// Only the name itself is checked here. Whether standard input is among the FILEs is known after
// the last argument, so ParseCommandLine tests that.
OptionError SetInputName(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty name for --name";
  options.input_name = value;
  return std::nullopt;
}

// Unlike the scenery type, the format must be in lower case: "JSONL" is refused.
OptionError SetFormat(BatchOptions& options, std::string_view value) {
  if (value == "text") {
    options.form = ListingForm::Text;
  } else if (value == "jsonl") {
    options.form = ListingForm::JsonLines;
  } else {
    return "bad format '" + std::string(value) + "' for --format (text or jsonl)";
  }
  return std::nullopt;
}

// Shares one field with SetPatch, so with both options the later one would win; BackToBytesError
// finds that case through the names given, not through this field.
OptionError SetRebuild(BatchOptions& options, std::string_view) {
  options.back_to_bytes = BackToBytes::kRebuild;
  return std::nullopt;
}

OptionError SetPatch(BatchOptions& options, std::string_view) {
  options.back_to_bytes = BackToBytes::kPatch;
  return std::nullopt;
}

// The options that go with --rebuild and --patch, which write bytes, not listings.
constexpr std::string_view kBackToBytesOptions[] = {"rebuild", "patch", "quiet", "type"};

// The operands of --rebuild and --patch, and the options they take; none when they fit.
OptionError BackToBytesError(const BatchOptions& options,
                             const std::set<std::string_view>& given) {
  const bool rebuild = options.back_to_bytes == BackToBytes::kRebuild;
  const std::string mode = rebuild ? "--rebuild" : "--patch";
  // Tested before the loop, which would let the pair through because both names are in the list of
  // options that go together.
  if (given.contains("rebuild") && given.contains("patch")) {
    return std::string("--rebuild cannot be used with --patch");
  }
  // The set is in alphabetical order, so with several misplaced options the message names the
  // first by alphabet, not the first typed: "--rebuild --summary --map=m.svg" complains of --map.
  for (std::string_view option : given) {
    bool goes = std::find(std::begin(kBackToBytesOptions), std::end(kBackToBytesOptions),
                          option) != std::end(kBackToBytesOptions);
    // The type is in the shared list but goes with --patch alone, hence the extra test for
    // --rebuild.
    if (!goes || (rebuild && option == "type")) {
      return mode + " cannot be used with --" + std::string(option) +
             ": it writes the bytes back, not a listing";
    }
  }
  std::size_t operands = rebuild ? 2 : 3;
  if (options.files.size() != operands) {
    return mode + (rebuild ? " takes RECORDS.jsonl and OUT" : " takes ORIGINAL, LISTING.cod and OUT") +
           ", not " + std::to_string(options.files.size()) +
           (options.files.size() == 1 ? " FILE" : " FILEs");
  }
  return std::nullopt;
}

// Given twice, the later list replaces the earlier one; the two are not joined.
OptionError SetOnly(BatchOptions& options, std::string_view value) {
  std::string bad_item;
  std::optional<TypeSelection> types = ParseTypeList(value, bad_item);
  if (!types) {
    return "bad item '" + bad_item +
           "' for --only (a type code such as 1D, a range such as 24-2A, or a family name "
           "of --list-types)";
  }
  options.only = *types;
  return std::nullopt;
}

OptionError SetSummary(BatchOptions& options, std::string_view) {
  options.summary = true;
  return std::nullopt;
}

OptionError SetNoListing(BatchOptions& options, std::string_view) {
  options.no_listing = true;
  return std::nullopt;
}

// Fills the apply column of the rows whose action is not Decode. The parser returns on such a row
// before it calls apply, so the pointer is there only to keep every row complete.
OptionError NoSetting(BatchOptions&, std::string_view) {
  return std::nullopt;
}

// One row of the option table. The parser reads takes_value to decide whether to look for a value,
// and passes an empty one to the setters of options without it. A setter returns the error text,
// or none when the value was stored.
struct OptionSpec {
  char short_name;  // kNoShortName: the long name only
  std::string_view long_name;
  bool takes_value;
  Command::Action action;  // kDecode for a setting; the help and the version act at once
  OptionError (*apply)(BatchOptions&, std::string_view value);
};

constexpr char kNoShortName = '\0';  // no argument holds it

// Lookups take the first row that matches, so names must be unique. The long names are also the
// keys of the set of options given, of kOptionRules and of kBackToBytesOptions: a name changed
// here alone would silently switch off its rules there.
constexpr OptionSpec kOptions[] = {
    {'t', "type", true, Command::Action::Decode, SetType},
    {'s', "start", true, Command::Action::Decode, SetStart},
    {'e', "stop", true, Command::Action::Decode, SetStop},
    {'o', "output", true, Command::Action::Decode, SetOutput},
    {kNoShortName, "parents", false, Command::Action::Decode, SetParents},
    {'c', "stdout", false, Command::Action::Decode, SetStdout},
    {kNoShortName, "map", true, Command::Action::Decode, SetSvgMap},
    {kNoShortName, "html", true, Command::Action::Decode, SetViewerPage},
    {kNoShortName, "format", true, Command::Action::Decode, SetFormat},
    {kNoShortName, "only", true, Command::Action::Decode, SetOnly},
    {kNoShortName, "summary", false, Command::Action::Decode, SetSummary},
    {kNoShortName, "no-listing", false, Command::Action::Decode, SetNoListing},
    {kNoShortName, "list-types", false, Command::Action::ListTypes, NoSetting},
    {'q', "quiet", false, Command::Action::Decode, SetQuiet},
    {'j', "jobs", true, Command::Action::Decode, SetJobs},
    {kNoShortName, "name", true, Command::Action::Decode, SetInputName},
    {kNoShortName, "rebuild", false, Command::Action::Decode, SetRebuild},
    {kNoShortName, "patch", false, Command::Action::Decode, SetPatch},
    {'h', "help", false, Command::Action::Help, NoSetting},
    {'V', "version", false, Command::Action::Version, NoSetting},
};

// Options that cannot work together: given both, or the first without the second, one of them
// would be dropped without a word.
enum class Pairing { Excludes, Needs };
// Excludes works both ways, so a pair needs one row only. Needs works one way: the option requires
// the other, but the other may stand alone.
struct OptionRule {
  std::string_view option;
  Pairing pairing;
  std::string_view other;
  std::string_view why;
};

// The first broken row is the one reported, so the order here decides the message: "-c --parents"
// breaks both the second row and the third, and the user reads the second.
constexpr OptionRule kOptionRules[] = {
    {"stdout", Pairing::Excludes, "output", "the listing goes to standard output, and no map"},
    {"stdout", Pairing::Excludes, "parents", "the listing goes to standard output, and no map"},
    {"parents", Pairing::Needs, "output", "it keeps the folders of the FILEs under that folder"},
    {"jobs", Pairing::Excludes, "stdout",
     "the listings would have to wait in memory for their turn"},
    {"only", Pairing::Excludes, "output", "a listing of some types goes to standard output"},
    {"only", Pairing::Excludes, "jobs", "a listing of some types goes to standard output"},
    {"no-listing", Pairing::Needs, "summary", "it leaves nothing but the summary"},
    {"no-listing", Pairing::Excludes, "stdout", "no listing is written"},
    {"no-listing", Pairing::Excludes, "output", "no listing is written"},
    {"no-listing", Pairing::Excludes, "format", "no listing is written"},
    {"html", Pairing::Excludes, "format", "the viewer shows the text listing"},
    {"html", Pairing::Excludes, "no-listing", "the viewer shows the listing"},
    {"html", Pairing::Excludes, "only", "the viewer shows the whole listing"},
};

// Messages use the long names in the order of the rule's row, whatever was typed: "-c -j 4" gives
// "--jobs cannot be used with --stdout".
OptionError BrokenRule(const std::set<std::string_view>& given) {
  for (const OptionRule& rule : kOptionRules) {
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

const OptionSpec* FindShort(char name) {
  auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                         [&](const OptionSpec& row) { return row.short_name == name; });
  return it == std::end(kOptions) ? nullptr : &*it;
}

// The name must match in full; an abbreviation such as "--out" is an unknown option. The pointer
// leads into the constant table, so it stays valid for the whole run.
const OptionSpec* FindLong(std::string_view name) {
  auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                         [&](const OptionSpec& row) { return row.long_name == name; });
  return it == std::end(kOptions) ? nullptr : &*it;
}

// Starts from a fresh Command, so the options read before the error are dropped and cannot be
// acted on.
Command UsageError(std::string error) {
  Command command;
  command.action = Command::Action::UsageError;
  command.error = std::move(error);
  return command;
}

}  // namespace

// Returns the first error met, reading from left to right, and then the errors that depend on the
// whole line. Options and FILEs may be mixed freely until "--".
Command ParseCommandLine(const std::vector<std::string_view>& arguments) {
  Command command;
  BatchOptions& options = command.options;
  std::set<std::string_view> given;  // the long names of the options given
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
      // Moving the outer loop's index keeps the value from being read again as an option or a
      // FILE. The argument is taken whatever it looks like: "-s -5" hands "-5" to SetStart, which
      // can then judge it.
      return arguments[++i];
    };

    // One option with its value ("--type=sc1", "--type sc1"), or a cluster of short ones
    // ("-cq", "-tsc1", "-t sc1").
    std::vector<std::pair<const OptionSpec*, std::string_view>> found;
    if (argument.starts_with("--")) {
      std::string_view body = argument.substr(2);
      // Only the first equals sign divides, so "--name=a=b" has the value "a=b". Without one, the
      // search returns npos and the name is the whole body.
      std::size_t equals = body.find('=');
      std::string_view name = body.substr(0, equals);
      const OptionSpec* row = FindLong(name);
      if (row == nullptr) return UsageError("unknown option '--" + std::string(name) + "'");
      std::string_view value;
      if (equals != std::string_view::npos) {
        if (!row->takes_value) {
          return UsageError("option '--" + std::string(name) + "' takes no value");
        }
        // A value after the equals sign is final even when empty: "--output=" does not reach for
        // the next argument, and the setter refuses it.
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
        // The rest of the cluster is the value, which is why the loop ends after it: "-qtsc1" is
        // -q and -t with "sc1", while "-tq" is -t with the bad type "q".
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
      // Returning here skips every later argument and check, so the help needs no FILE and "--help
      // --bogus" shows it, while "--bogus --help" is an error. A cluster is looked up whole before
      // this loop, so "-hx" fails on the unknown x.
      if (row->action != Command::Action::Decode) {
        command.action = row->action;
        return command;
      }
      if (OptionError error = row->apply(options, value)) return UsageError(*error);
      // Recorded by long name, so "-t" and "--type" count as the same option; when one is
      // repeated, its setter runs again and the later value stands.
      given.insert(row->long_name);
    }
  }
  // Comes before the checks on FILEs because the operands here are inputs and an output with a
  // fixed count, and BackToBytesError tests everything these modes need.
  if (options.back_to_bytes != BackToBytes::kNone) {
    if (OptionError error = BackToBytesError(options, given)) return UsageError(*error);
    return command;
  }
  // An empty argument list ends here as well, as a usage error.
  if (options.files.empty()) return UsageError("no FILE given");
  if (OptionError error = BrokenRule(given)) return UsageError(*error);
  // Standard input can be read once; --name names it and nothing else.
  auto inputs = std::count(options.files.begin(), options.files.end(), kStandardInputFile);
  if (inputs > 1) return UsageError("standard input (the FILE -) can be read only once");
  if (inputs == 0 && given.contains("name")) {
    return UsageError("--name names standard input, given as the FILE -");
  }
  // BrokenRule has already made sure that an output folder was given with --parents.
  if (options.keep_folders) {
    for (const std::string& file : options.files) {
      if (LeavesTheFolder(file)) {
        return UsageError("--parents cannot keep the folder of '" + file +
                          "': it leads out of the --output folder");
      }
    }
  }
  // One map file holds the map of one scenery file.
  if (!options.svg_map.empty() && options.files.size() > 1) {
    return UsageError("--map draws the map of one FILE, not of " +
                      std::to_string(options.files.size()));
  }
  if (!options.viewer_page.empty() && options.files.size() > 1) {
    return UsageError("--html shows one FILE, not " + std::to_string(options.files.size()));
  }
  return command;
}

std::string_view HelpText() {
  return kHelp;
}

std::string_view VersionText() {
  return kVersion;
}

// Returns the exit status of the program. Usage errors found by the parser and those found
// afterwards leave the switch by break and share the report at the end.
int RunCommandLine(const std::vector<std::string_view>& arguments, Console& console,
                   FileSystem& file_system, Clock& clock) {
  Command command = ParseCommandLine(arguments);
  switch (command.action) {
    case Command::Action::Help:
    case Command::Action::Version:
    case Command::Action::ListTypes: {
      std::string text = command.action == Command::Action::ListTypes ? TypeListing()
                         : command.action == Command::Action::Help      ? std::string(kHelp)
                                                                         : std::string(kVersion);
      // A failed write, such as to a full disk, becomes a message and a failure status here; other
      // exceptions pass on to the caller.
      try {
        console.Write(text.data(), text.size());
      } catch (const RunFailure& failure) {
        console.WriteError(std::string(kProgram) + failure.what());
        return kStatusRunFailure;
      }
      return kStatusDone;
    }
    case Command::Action::UsageError:
      break;
    // Keep this case last, or give it braces: it declares a variable with an initialiser, and C++
    // does not let the switch jump past that to a later label.
    case Command::Action::Decode:
      if (command.options.back_to_bytes != BackToBytes::kNone) {
        return RunBackToBytes(command.options, console, file_system);
      }
      // Asked before the batch starts, so that a clash such as lake.scn and lake.sc1, which would
      // both write lake.cod, ends as a usage error with no FILE decoded.
      std::optional<std::string> shared = SharedOutputError(command.options);
      if (!shared) return RunBatch(command.options, console, file_system, clock);
      command.error = *shared;
      break;
  }
  console.WriteError(std::string(kProgram) + command.error);
  console.WriteError(kHint);
  return kStatusUsageError;
}

}  // namespace terravex
