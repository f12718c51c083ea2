/*
 * Holds the command line's options as one constant table and the functions that carry each one out
 * on a BatchOptions. A caller finds a row by its short or long name and calls its apply, or
 * apply_alone when an optional value is left out; the answer is an error text, or nullopt once the
 * setting is made. A setter checks its value before it writes, so a refused value leaves the
 * options as they were. Clashes between two options are not looked for in the setters but listed
 * as data in kOptionRules. The help text is built from the same rows, so a new option needs a
 * setter and a row, and its help line follows.
 */
#include "app/option_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/position_text.h"
#include "output/type_list.h"
#include "records/record_framing.h"
#include "text/ascii.h"

namespace terravex {
namespace {

// The value is put in upper case first, so "scn", "Scn" and "SCN" are one type. The error quotes
// the value as it was typed.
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
  // The result is kept as parsed, fractions and infinities included; position is written only on
  // success, so a caller must return the error before it reads the number.
  std::optional<double> number = ParsePositionText(value);
  if (!number) {
    return "bad position '" + std::string(value) + "' for --" + std::string(option);
  }
  position = *number;
  return std::nullopt;
}

// A double, so that rounded values are compared without a conversion to an integer, which would be
// undefined for an infinity or a number too large. The range texts of the setters spell the limit
// out as 2147483647 and have to change with it.
constexpr double kLastPosition = static_cast<double>(kLastWholePosition);

// The whole position a value addresses: the decode rounds to the nearest, ties to even.
double WholePositionOf(double value) {
  // With the default rounding mode 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. The range checks use
  // this value, so they judge the byte that would be addressed and not the number typed.
  return std::nearbyint(value);
}

// Builds the text for a value that parsed but lies outside its range, as in "--start '0' is out of
// range (a position from 1 to 2147483647)". The option's name is passed without its dashes.
OptionError OutOfRange(std::string_view value, std::string_view option, std::string_view range) {
  return "--" + std::string(option) + " '" + std::string(value) + "' is out of range (" +
         std::string(range) + ")";
}

// The start must address a byte: a decode from 0 or below would only empty the outputs.
OptionError SetStart(BatchOptions& options, std::string_view value) {
  double start = 0;
  if (OptionError error = ParsePosition(value, "start", start)) return error;
  double whole = WholePositionOf(start);
  // The test is a negated "inside the range", so a NaN, for which each comparison is false, is
  // refused too. 0.5 rounds to 0 and is refused, while 0.75 rounds to 1 and passes.
  if (!(whole >= 1 && whole <= kLastPosition)) {
    return OutOfRange(value, "start", "a position from 1 to 2147483647");
  }
  // The number is stored unrounded; rounding served only the check.
  options.start = start;
  return std::nullopt;
}

// Below the start the stop still decodes one record; beyond the 32-bit positions it overflows.
OptionError SetStop(BatchOptions& options, std::string_view value) {
  double stop = 0;
  if (OptionError error = ParsePosition(value, "stop", stop)) return error;
  // The finite test comes first because the comparison alone would let minus infinity and NaN
  // through. There is no lower limit here, unlike in SetStart.
  if (!std::isfinite(stop) || WholePositionOf(stop) > kLastPosition) {
    return OutOfRange(value, "stop", "a position of at most 2147483647");
  }
  options.stop = stop;
  return std::nullopt;
}

// An empty name is refused and not taken for the current folder, since it is what an unset shell
// variable leaves behind, as in --output="$DIR".
OptionError SetOutput(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty folder name for --output";
  options.output_folder = value;
  return std::nullopt;
}

// This and the other plain switches leave the value unnamed: the parameter is there only to fit
// the type of OptionRow::apply. A switch that needs or excludes another option still succeeds
// here, because kOptionRules holds those conditions and the order of the arguments must not
// matter.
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
  // Place and name are replaced together, so the last of several --map options counts, whether it
  // came with a name or alone. A "-" is stored as a name like any other.
  options.svg_map = {ExtraOutput::Place::Named, std::string(value)};
  return std::nullopt;
}

// The apply_alone of --map. The name stays empty because one name could not serve several FILEs:
// the place says that it comes from each listing.
OptionError SetSvgMapBesideListing(BatchOptions& options) {
  options.svg_map = {ExtraOutput::Place::BesideListing, {}};
  return std::nullopt;
}

// Works as SetSvgMap does, on a member of its own, so a map and a page can be asked for in one
// run.
OptionError SetViewerPage(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty file name for --html";
  if (NamesSceneryFile(value)) {
    return "--html names the scenery file '" + std::string(value) +
           "'; give the page's name, as in --html=FILE.html";
  }
  options.viewer_page = {ExtraOutput::Place::Named, std::string(value)};
  return std::nullopt;
}

OptionError SetViewerPageBesideListing(BatchOptions& options) {
  options.viewer_page = {ExtraOutput::Place::BesideListing, {}};
  return std::nullopt;
}

OptionError SetQuiet(BatchOptions& options, std::string_view) {
  options.quiet = true;
  return std::nullopt;
}

OptionError SetJobs(BatchOptions& options, std::string_view value) {
  int jobs = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  // from_chars stops at the first character that is no digit, so "4x" parses as 4 and only the
  // comparison of end with the value's end refuses it. A number too large for int comes back as an
  // error code, and "-1" parses, which is why the sign is tested apart. Leading blanks and a "+"
  // are refused as well.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || jobs < 0) {
    return "bad number of jobs '" + std::string(value) +
           "' for --jobs (a whole number, 0 for one per core)";
  }
  // A 0 is stored as it is; it is not turned into a number of cores here.
  options.jobs = jobs;
  return std::nullopt;
}

OptionError SetInputName(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty name for --name";
  options.input_name = value;
  return std::nullopt;
}

// A word of an option's value is taken in any case, as --type's is.
OptionError SetFormat(BatchOptions& options, std::string_view value) {
  if (EqualIgnoringCase(value, "text")) {
    options.form = ListingForm::Text;
  } else if (EqualIgnoringCase(value, "jsonl")) {
    options.form = ListingForm::JsonLines;
  } else {
    return "bad format '" + std::string(value) + "' for --format (text or jsonl)";
  }
  return std::nullopt;
}

// The error names only the item that ParseTypeList could not read, not the whole list, so a long
// list need not be searched for the mistake.
OptionError SetOnly(BatchOptions& options, std::string_view value) {
  std::string bad_item;
  std::optional<TypeSelection> types = ParseTypeList(value, bad_item);
  if (!types) {
    return "bad item '" + bad_item +
           "' for --only (a type code such as 1D, a range such as 24-2A, or a type or "
           "family name of --list-types)";
  }
  // A second --only replaces the selection of the first; the two are not joined.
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

// Rebuild, Patch and Set are values of one member, so applying one of these options replaces what
// another had put there.
OptionError SetRebuild(BatchOptions& options, std::string_view) {
  options.back_to_bytes = BackToBytes::Rebuild;
  return std::nullopt;
}

OptionError SetBase(BatchOptions& options, std::string_view value) {
  if (value.empty()) return "empty name for --base";
  options.base = value;
  return std::nullopt;
}

OptionError SetPatch(BatchOptions& options, std::string_view) {
  options.back_to_bytes = BackToBytes::Patch;
  return std::nullopt;
}

// Checks the shape, the position and repeated settings, then keeps the whole text for later.
// Whether the record has such a field, and whether VALUE fits it, is not checked here.
OptionError SetField(BatchOptions& options, std::string_view value) {
  std::size_t colon = value.find(':');
  // The "=" is looked for only from the colon on, and the first one ends the field's name, so
  // VALUE may hold both signs: "$4A:name=x:y=z" has its colon at 3 and its equals sign at 8, which
  // gives the field "name" and the value "x:y=z". Without a colon the search starts at 0, but the
  // next test refuses the text whatever is found.
  std::size_t equals = value.find('=', colon == std::string_view::npos ? 0 : colon);
  // A colon at 0 means an empty position, and an equals sign right after the colon an empty field
  // name. An empty VALUE passes.
  if (colon == std::string_view::npos || equals == std::string_view::npos || colon == 0 ||
      equals == colon + 1) {
    return "bad setting '" + std::string(value) + "' for --set: give POS:FIELD=VALUE";
  }
  double position = 0;
  if (OptionError error = ParsePosition(value.substr(0, colon), "set", position)) return error;
  // This check also keeps the later conversion to a 64-bit integer, made for the error text,
  // within range.
  if (!(WholePositionOf(position) >= 1 && WholePositionOf(position) <= kLastPosition)) {
    return OutOfRange(value.substr(0, colon), "set", "a position from 1 to 2147483647");
  }
  // Two settings of one field would leave only the last: the earlier one is refused.
  std::string_view field = value.substr(colon + 1, equals - colon - 1);
  // The earlier texts passed the checks above before they were stored, so both signs are sure to
  // be found in them and the substrings are well formed.
  for (const std::string& earlier : options.sets) {
    std::size_t at = earlier.find(':');
    std::size_t to = earlier.find('=', at);
    // Positions are compared as numbers, not as text, so "$4A:name=a" and "74:name=b" clash
    // although they are written differently. The values are not compared: the same setting given
    // twice is refused too.
    if (ParsePositionText(std::string_view(earlier).substr(0, at)) == position &&
        std::string_view(earlier).substr(at + 1, to - at - 1) == field) {
      return "--set " + earlier + " and --set " + std::string(value) + " both set " +
             std::string(field) + " of the record at " +
             std::to_string(static_cast<std::int64_t>(WholePositionOf(position))) + ": give one";
    }
  }
  options.back_to_bytes = BackToBytes::Set;
  // Settings pile up in the order given, unlike the other options, where a later value replaces
  // the earlier one.
  options.sets.push_back(std::string(value));
  return std::nullopt;
}

OptionError SetDiff(BatchOptions& options, std::string_view) {
  options.diff = true;
  return std::nullopt;
}

OptionError SetDiffContext(BatchOptions& options, std::string_view value) {
  std::size_t context = 0;
  // The number is unsigned, so from_chars itself refuses "-1" and no sign test is needed, as it is
  // in SetJobs. A 0 is valid and asks for no context.
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), context);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    return "bad number of records '" + std::string(value) + "' for --unified (a whole number)";
  }
  options.diff_context = context;
  return std::nullopt;
}

OptionError SetDiffStat(BatchOptions& options, std::string_view) {
  options.diff_stat = true;
  return std::nullopt;
}

OptionError SetTextconv(BatchOptions& options, std::string_view) {
  options.textconv = true;
  return std::nullopt;
}

// For the rows whose action is the whole effect, such as --help, so that no row has a null apply.
OptionError NoSetting(BatchOptions&, std::string_view) {
  return std::nullopt;
}

using enum OptionModes;
using Action = Command::Action;

// The order is that of --help. An unqualified Decode, Patch or Set is a mode bit from the using
// enum above, while Action::Decode marks a row that only makes a setting. An empty third column
// means that the option takes no value, and a last column, where present, makes the value
// optional. Help lines are broken by hand, since MakeHelpText indents but does not wrap.
constexpr OptionRow kOptionRows[] = {
    {'t', "type", "scn|sc1", Decode | Patch | Diff | Textconv | Set, Action::Decode, SetType,
     "the scenery type (default: sc1 for a FILE ending in .sc1, else scn)"},
    {'s', "start", "N", Decode, Action::Decode, SetStart,
     "the position to start decoding at (default: 1); N as the listing\n"
     "writes it works too: $4A, 0x4A, 4Ah, 1,234"},
    {'e', "stop", "N", Decode, Action::Decode, SetStop,
     "the position to stop decoding at (default: the end of the file)"},
    {'o', "output", "DIR", Decode, Action::Decode, SetOutput,
     "write NAME.cod and NAME.map into DIR instead of beside FILE"},
    {kNoShortName, "parents", "", Decode, Action::Decode, SetParents,
     "keep each FILE's folder under DIR, as in DIR/areas/lake.cod"},
    {'c', "stdout", "", Decode, Action::Decode, SetStdout,
     "write the listing to standard output, and no map"},
    {kNoShortName, "map", "FILE.svg", Decode | Diff, Action::Decode, SetSvgMap,
     "\nalso draw the decoded records as an SVG map: NAME.svg beside each\n"
     "listing, or FILE.svg for the one FILE (- for standard output); with\n"
     "--diff, FILE.svg shows both files' marks with the added, removed,\n"
     "changed and moved ones set apart",
     SetSvgMapBesideListing},
    {kNoShortName, "html", "FILE.html", Decode | Diff, Action::Decode, SetViewerPage,
     "\nalso write a viewer page, the map beside the listing: NAME.html beside\n"
     "each listing, or FILE.html for the one FILE (- for standard output; at\n"
     "most 16 MiB of each; choose a stretch with -s and -e); with --diff,\n"
     "FILE.html shows both files' records side by side in the report's\n"
     "hunks, linked to the map of the changes; --html=- puts it on standard\n"
     "output in place of the report",
     SetViewerPageBesideListing},
    {'j', "jobs", "N", Decode, Action::Decode, SetJobs,
     "decode N FILEs at once, each on a thread of its own (default: 1;\n"
     "0: one per core); not with --stdout"},
    {kNoShortName, "name", "NAME", Decode, Action::Decode, SetInputName,
     "decode standard input, the FILE -, as the file NAME (default: stdin);\n"
     "its listing goes to standard output unless -o names a folder"},
    {kNoShortName, "format", "text|jsonl", Decode | Diff, Action::Decode, SetFormat,
     "the listing as text (NAME.cod, the default) or as JSON Lines,\n"
     "one object per record with typed fields (NAME.jsonl)"},
    {kNoShortName, "only", "LIST", Decode, Action::Decode, SetOnly,
     "list only the record types of LIST, to standard output: codes (05,1D),\n"
     "ranges (24-2A), and type names (ndb) and family names as --list-types\n"
     "shows them"},
    {kNoShortName, "summary", "", Decode, Action::Decode, SetSummary,
     "after each FILE, a table of the record types met (to standard error\n"
     "when the listing goes to standard output), and a total over several"},
    {kNoShortName, "no-listing", "", Decode, Action::Decode, SetNoListing,
     "with --summary: write nothing but the table, in tab-separated lines\n"
     "when standard output is not a terminal"},
    {kNoShortName, "list-types", "", Decode, Action::ListTypes, NoSetting,
     "show the record types (code, name, family, length) and exit"},
    {kNoShortName, "rebuild", "", Rebuild, Action::Decode, SetRebuild,
     "write the file that RECORDS.jsonl (of --format=jsonl) holds to OUT;\n"
     "each record's text and fields must say what its bytes say, but an\n"
     "edited stored field, which is written into them by its encoding"},
    {kNoShortName, "base", "ORIGINAL", Rebuild, Action::Decode, SetBase,
     "with --rebuild of a range or an interrupted decode: write its bytes\n"
     "over a copy of ORIGINAL, the file it was made from"},
    {kNoShortName, "patch", "", Patch, Action::Decode, SetPatch,
     "write to OUT a copy of ORIGINAL with the bytes that LISTING.cod\n"
     "shows, edited or not (ORIGINAL of the type -t gives, or that of its\n"
     "extension); an edit that would list the bytes after it otherwise (a\n"
     "record's type or length byte) is refused; OUT may be - for standard\n"
     "output"},
    {kNoShortName, "set", "POS:FIELD=VALUE", Set, Action::Decode, SetField,
     "write to OUT a copy of FILE whose record (or SC1 header item) at POS\n"
     "has its field FIELD set to VALUE, by the field's encoding (fields:\n"
     "doc/records.md); give --set again for more fields; POS in the forms\n"
     "of --start"},
    {kNoShortName, "diff", "", Diff, Action::Decode, SetDiff,
     "compare the records of OLD and NEW: a unified report of the records\n"
     "removed, added, changed and moved (doc/diff.md); status 0 when they\n"
     "are the same, 1 when they differ, 2 for trouble"},
    {'U', "unified", "N", Diff, Action::Decode, SetDiffContext,
     "with --diff: N records of context around each change (default: 3)"},
    {kNoShortName, "stat", "", Diff, Action::Decode, SetDiffStat,
     "with --diff: the counts of what differs by record type alone"},
    {kNoShortName, "textconv", "", Textconv, Action::Decode, SetTextconv,
     "write the records of FILE to standard output one per line, without\n"
     "positions or header, for git diff's textconv (doc/diff.md)"},
    {'q', "quiet", "", Every, Action::Decode, SetQuiet,
     "show nothing on standard error but failures"},
    {'h', "help", "", Every, Action::Help, NoSetting, "show this help and exit"},
    {'V', "version", "", Every, Action::Version, NoSetting, "show the version and exit"},
};

// Both names are long names without dashes and must match kOptionRows letter for letter; the
// compiler does not check it. Order matters: --stdout with --parents breaks the second rule and
// the third, and the second comes first, so the user is not told to add --output, which --stdout
// excludes as well. An exclusion holds both ways and is listed once.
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

// The raw string begins right after the parenthesis, so the help has no blank first line, and it
// ends in a line end, so the first option starts on a line of its own.
constexpr std::string_view kHelpOpening =
    R"(Usage: terravex
       terravex [OPTIONS] FILE...
       terravex --rebuild [--base ORIGINAL] RECORDS.jsonl OUT
       terravex --patch [-t scn|sc1] ORIGINAL LISTING.cod OUT
       terravex --set POS:FIELD=VALUE... [-t scn|sc1] FILE OUT
       terravex --diff [-U N] [--stat] [--format=jsonl] [--map=FILE.svg] [--html=FILE.html]
                       [-t scn|sc1] OLD NEW
       terravex --textconv FILE
Decode flight-simulator scenery files (SCN, or SC1 from a scenery designer) into text listings.

With no arguments, terravex asks for the scenery type, the file name and the positions to
decode, and writes NAME.cod (the listing) and NAME.map. With FILE arguments it decodes each
FILE without asking; NAME is then FILE without its extension.

Options:
)";

// The "--" entry is written by hand because no row stands for it; its spaces bring the text to
// column 22 and must follow a change of kHelpIndent.
constexpr std::string_view kHelpEnd =
    R"(      --              take every later argument as a FILE

Every output is checked against every FILE, every other output and standard output
before anything is emptied; an output that another run is writing is refused.

Exit status: 0 when every FILE was decoded, 1 when any failed, 2 for a usage error,
3 for an internal error. A reader that closes the pipe of -c ends the run quietly.
)";

// The column where an option's help lines start.
constexpr std::size_t kHelpIndent = 22;

}  // namespace

// The span views a constant array that lasts as long as the program, so callers may keep it, as
// they may keep the row pointers of the two Find functions.
std::span<const OptionRow> OptionRows() {
  return kOptionRows;
}

std::span<const OptionRule> OptionRules() {
  return kOptionRules;
}

const OptionRow* FindShortOption(char name) {
  auto it = std::ranges::find(kOptionRows, name, &OptionRow::short_name);
  // The rows without a short name hold kNoShortName, so a search for that character would find the
  // first of them, --parents; the test turns this into no match.
  return name == kNoShortName || it == std::end(kOptionRows) ? nullptr : &*it;
}

// Takes the name without its dashes and without "=value", and matches it whole and in its exact
// case: "out" does not find "output". Gives null when there is no such option.
const OptionRow* FindLongOption(std::string_view name) {
  auto it = std::ranges::find(kOptionRows, name, &OptionRow::long_name);
  return it == std::end(kOptionRows) ? nullptr : &*it;
}

std::string HelpColumn(const OptionRow& row) {
  // The six blanks are as wide as "  -t, ", so the long names stand under one another with or
  // without a short name.
  std::string column = row.short_name == kNoShortName ? std::string("      ")
                                                      : std::string("  -") + row.short_name + ", ";
  column += "--";
  column += row.long_name;
  if (row.takes_value()) {
    // The brackets show that the value may be left out: --map becomes "--map[=FILE.svg]", --type
    // becomes "--type=scn|sc1".
    column += row.value_optional() ? "[=" : "=";
    column += row.value;
    if (row.value_optional()) column += ']';
  }
  return column;
}

// Joins the opening, one entry for each row and the end. Each help line is started at kHelpIndent,
// except that a first line moves right when its option's column is too wide.
std::string MakeHelpText() {
  std::string text(kHelpOpening);
  for (const OptionRow& row : kOptionRows) {
    std::string column = HelpColumn(row);
    text += column;
    std::string_view help = row.help;
    // A leading line end asks for the text to start below the option. It is removed first, or the
    // loop would write it as an empty help line.
    if (help.starts_with('\n')) {
      help.remove_prefix(1);
      text += '\n';
      text.append(kHelpIndent, ' ');
    } else {
      // Pads to column 22 but leaves at least two blanks. "      --parents" has 15 characters and
      // gets 7; "      --format=text|jsonl" has 25 and gets 2, so its text starts at 27. The
      // maximum is above the column's size, so the unsigned subtraction cannot wrap.
      text.append(std::max(kHelpIndent, column.size() + 2) - column.size(), ' ');
    }
    for (;;) {
      std::size_t end = help.find('\n');
      text += help.substr(0, end);
      text += '\n';
      // The last line has no line end in the row, so find gives npos and substr takes all that is
      // left. The loop must end before the next step: npos + 1 wraps to 0, nothing would be
      // removed and the same line would be written for ever.
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      text.append(kHelpIndent, ' ');
    }
  }
  text += kHelpEnd;
  return text;
}

}  // namespace terravex
