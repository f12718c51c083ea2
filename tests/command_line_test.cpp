// Reading the command line: every option in its short and long form, the defaults, the end of
// the options, and every usage error with its message, its hint and the exit status 2.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/type_list.h"
#include "records/registry.h"
#include "testkit/memory_platform.h"
#include "text/ascii.h"

namespace terravex {
namespace {

using testkit::FixedClock;
using testkit::MemoryConsole;
using testkit::MemoryFileSystem;

using Action = Command::Action;

// Arguments pass through ParseCommandLine into a Command that holds an action, an error text and
// the options. The first tests check that value alone, with no console or files. The later ones
// call RunCommandLine on an in-memory console and file system with a fixed clock, and check the
// exit status, the two output streams and the files left behind. The views made here end with this
// call, and callers read the Command after their temporary argument list is gone, so a Command
// must own its texts.
Command Parse(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return ParseCommandLine(views);
}

using Files = std::vector<std::string>;

// The type and the stop stay empty rather than holding some default number, so later code can tell
// "not given" from a given value. The start does have a default, 1, because positions count from
// 1. The files keep the order in which they were typed.
TEST(CommandLineTest, DefaultsForFilesAlone) {
  Command command = Parse({"a.scn", "b.sc1"});
  // A refused command line has no options worth checking, so the test ends here and prints the
  // parser's own message.
  ASSERT_EQ(command.action, Action::Decode) << command.error;
  const BatchOptions& options = command.options;
  EXPECT_FALSE(options.kind.has_value());
  EXPECT_EQ(options.start, 1);
  EXPECT_FALSE(options.stop.has_value());
  EXPECT_EQ(options.output_folder, "");
  EXPECT_FALSE(options.listing_to_stdout);
  EXPECT_FALSE(options.svg_map.wanted());
  EXPECT_FALSE(options.viewer_page.wanted());
  EXPECT_FALSE(options.quiet);
  EXPECT_EQ(options.files, (Files{"a.scn", "b.sc1"}));
}

// Each row is one command line with a check of the option it sets. All rows name the single file
// "f", which lets the loop catch two mistakes at once: an option's value taken for a FILE, and "f"
// swallowed as the value of an option that takes none.
TEST(CommandLineTest, EachOptionInEachForm) {
  struct Case {
    std::vector<std::string> arguments;
    // A plain function pointer, so the lambdas of the table can capture nothing and must read all
    // they need from the options passed in.
    void (*check)(const BatchOptions&);
  };
  // Positions are read as numbers in several notations: "1D2" is 1 times 10 to the power 2, so
  // 100; "$4A" and "0x4A" are hexadecimal, 4 * 16 + 10 = 74; the comma of "1,234" groups
  // thousands. In "-e -3" the dash belongs to the value and starts no option. 20000001 is odd and
  // above 2 to the power 24, so a single-precision float could not hold it and the row would fail.
  const Case cases[] = {
      {{"-t", "sc1", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.kind, SceneryKind::Sc1); }},
      {{"-tSCN", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.kind, SceneryKind::Scn); }},
      {{"--type=Sc1", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.kind, SceneryKind::Sc1); }},
      {{"--type", "scn", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.kind, SceneryKind::Scn); }},
      {{"-s", "12", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 12); }},
      {{"-s1.5", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 1.5); }},
      {{"-s", "2147483647", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 2147483647.0); }},
      {{"-e", "-3", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.stop, -3); }},
      {{"-o", "out", "--parents", "f"}, [](const BatchOptions& o) { EXPECT_TRUE(o.keep_folders); }},
      {{"--start= 2.5 ", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 2.5); }},
      {{"--start", "1D2", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 100); }},
      {{"-e", "3e3", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.stop, 3000); }},
      {{"--stop=20000001", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.stop, 20000001.0); }},
      {{"-s", "$4A", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 74); }},
      {{"-e0x4A", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.stop, 74); }},
      {{"--start=1,234", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 1234); }},
      {{"-o", "out", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.output_folder, "out"); }},
      {{"-oout/", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.output_folder, "out/"); }},
      {{"--output=x y", "f"}, [](const BatchOptions& o) { EXPECT_EQ(o.output_folder, "x y"); }},
      {{"-c", "f"}, [](const BatchOptions& o) { EXPECT_TRUE(o.listing_to_stdout); }},
      {{"--stdout", "f"}, [](const BatchOptions& o) { EXPECT_TRUE(o.listing_to_stdout); }},
      {{"--map=m.svg", "f"},
       [](const BatchOptions& o) {
         // With an equals sign the map gets the given name, and the place changes to Named. Both
         // are checked, because the name counts for nothing if the place still says otherwise.
         EXPECT_EQ(o.svg_map.place, ExtraOutput::Place::Named);
         EXPECT_EQ(o.svg_map.name, "m.svg");
       }},
      // Alone, --map and --html take no value: the next argument is a FILE, and each FILE gets
      // its own map or page beside its listing ("--map *.scn" draws each file's map).
      {{"--map", "f"},
       [](const BatchOptions& o) {
         EXPECT_EQ(o.svg_map.place, ExtraOutput::Place::BesideListing);
       }},
      {{"f", "--html", "--map"},
       [](const BatchOptions& o) {
         // Two bare options in a row after the file: neither may take its neighbour as a value,
         // and "f" must still be the only file.
         EXPECT_EQ(o.viewer_page.place, ExtraOutput::Place::BesideListing);
         EXPECT_EQ(o.svg_map.place, ExtraOutput::Place::BesideListing);
       }},
      {{"--html=v w.html", "f"},
       [](const BatchOptions& o) { EXPECT_EQ(o.viewer_page.name, "v w.html"); }},
      {{"-q", "f"}, [](const BatchOptions& o) { EXPECT_TRUE(o.quiet); }},
      {{"--quiet", "f"}, [](const BatchOptions& o) { EXPECT_TRUE(o.quiet); }},
      {{"-cqs", "5", "f"},
       [](const BatchOptions& o) {
         // Short options can share one dash. The c and q take no value, so reading goes on to s,
         // which ends the group and therefore takes the next argument, 5.
         EXPECT_TRUE(o.listing_to_stdout);
         EXPECT_TRUE(o.quiet);
         EXPECT_EQ(o.start, 5);
       }},
      // Options after files, and the last of a repeated option.
      {{"f", "-s", "4", "--start=6"}, [](const BatchOptions& o) { EXPECT_EQ(o.start, 6); }},
  };
  for (const Case& c : cases) {
    std::string trace;
    // The brackets show where each argument begins and ends, which matters for rows such as
    // "--start= 2.5 " whose spaces would otherwise vanish in the failure message.
    for (const std::string& argument : c.arguments) trace += "[" + argument + "] ";
    SCOPED_TRACE(trace);
    Command command = Parse(c.arguments);
    // This ends the whole test at the first row that fails to parse, so the rows after it are not
    // tried until that one is mended.
    ASSERT_EQ(command.action, Action::Decode) << command.error;
    EXPECT_EQ(command.options.files, Files{"f"});
    c.check(command.options);
  }
}

// The -q before the double dash still acts as an option, while "-c" and "--help" after it become
// file names, in order. The double dash itself is not kept as a file.
TEST(CommandLineTest, DoubleDashEndsTheOptionsAndALoneDashIsAFile) {
  Command command = Parse({"-q", "--", "-c", "--help", "x.scn"});
  ASSERT_EQ(command.action, Action::Decode) << command.error;
  EXPECT_TRUE(command.options.quiet);
  EXPECT_FALSE(command.options.listing_to_stdout);
  EXPECT_EQ(command.options.files, (Files{"-c", "--help", "x.scn"}));
  EXPECT_EQ(Parse({"-"}).options.files, Files{"-"});
}

// Arguments are read from left to right and the first one that settles the outcome wins: "--help
// --bogus" is help, because the unknown option is not reached, but "--bogus --help" is a usage
// error. Neither help nor version needs a FILE, and a file or a quiet option before them does not
// matter.
TEST(CommandLineTest, HelpAndVersionActWhereTheyStand) {
  EXPECT_EQ(Parse({"-h"}).action, Action::Help);
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, Action::Help);
  EXPECT_EQ(Parse({"a.scn", "-V"}).action, Action::Version);
  EXPECT_EQ(Parse({"--version"}).action, Action::Version);
  EXPECT_EQ(Parse({"-qh"}).action, Action::Help);
  EXPECT_EQ(Parse({"--bogus", "--help"}).action, Action::UsageError);
}

// Codes in a type list are hexadecimal in either letter case, and a range includes both ends:
// 24-26 gives 0x24, 0x25 and 0x26, and ff gives 0xFF.
TEST(CommandLineTest, TypeListsTakeCodesRangesAndFamilies) {
  Command command = Parse({"--only=05,24-26,geometry,ff", "f"});
  ASSERT_EQ(command.action, Action::Decode) << command.error;
  ASSERT_TRUE(command.options.only);
  std::vector<int> codes;
  // The chosen set is read back by asking for each of the 256 possible codes. This yields them in
  // ascending order, the same order in which the std::set below is walked, so the two can be
  // compared directly.
  for (int code = 0; code < 256; ++code) {
    if (command.options.only->test(static_cast<std::size_t>(code))) codes.push_back(code);
  }
  // The codes given and the range, with those of the geometry family's rows.
  std::set<int> expected = {0x05, 0x24, 0x25, 0x26, 0xFF};
  // The family's codes come from the registry instead of being written out here, so a geometry
  // type added later needs no change to this test.
  for (const RecordType& type : RecordTypes()) {
    if (type.family.name == "geometry") expected.insert(type.code);
  }
  // Five codes were written by hand above. Were there no more than five, the family name would
  // have added nothing, and the comparison below could pass even if the word "geometry" chose no
  // rows.
  EXPECT_GT(expected.size(), 5u) << "no geometry type beyond the codes given";
  EXPECT_EQ(codes, std::vector<int>(expected.begin(), expected.end()));
}

// Every type name and family name that --list-types prints is taken by --only, in any case, and
// chooses the rows that show it.
TEST(CommandLineTest, TypeListsTakeTheNamesTheTypeListingShows) {
  // Names and families share one map, so a word that serves as both collects the codes of all the
  // rows where it appears in either column.
  std::map<std::string, std::set<int>> rows_of;  // a name or family, and the codes it is shown on
  std::istringstream listing(TypeListing());
  std::string line;
  // The heading has to be skipped: its first word would otherwise be handed to std::stoi as a
  // code.
  std::getline(listing, line);  // the heading
  while (std::getline(listing, line)) {
    // Columns are split at white space, so this relies on the code, name and family each being a
    // single word, in that order, at the start of the row.
    std::istringstream row(line);
    std::string code, name, family;
    row >> code >> name >> family;
    // The listing shows codes in hexadecimal, hence base 16: "1D" becomes 29.
    rows_of[name].insert(std::stoi(code, nullptr, 16));
    rows_of[family].insert(std::stoi(code, nullptr, 16));
  }
  // Guards against an empty or misread listing, with which the loop below would have nothing to
  // check and the test would pass.
  ASSERT_TRUE(rows_of.contains("ndb"));
  for (const auto& [word, codes] : rows_of) {
    // The word is tried as the listing prints it and in capitals, and both must choose the same
    // codes.
    for (const std::string& written : {word, AsciiUpper(word)}) {
      SCOPED_TRACE(written);
      Command command = Parse({"--only=" + written, "f"});
      ASSERT_EQ(command.action, Action::Decode) << command.error;
      std::set<int> chosen;
      for (int code = 0; code < 256; ++code) {
        if (command.options.only->test(static_cast<std::size_t>(code))) chosen.insert(code);
      }
      // The sets must be equal, so a word that chooses a row too many fails just as one that
      // misses a row does.
      EXPECT_EQ(chosen, codes);
    }
  }
}

// An option's value that is a word is taken in any letter case.
TEST(CommandLineTest, WordsOfOptionValuesAreTakenInAnyCase) {
  struct Case {
    std::string argument;
    ListingForm form;
  };
  // The first element spells out Case because the loop takes the list's type from it; the bare
  // braces after it are then converted to that type.
  for (const Case& c : {Case{"--format=text", ListingForm::Text},
                        {"--format=TEXT", ListingForm::Text},
                        {"--format=jsonl", ListingForm::JsonLines},
                        {"--format=JSONL", ListingForm::JsonLines},
                        {"--format=JsonL", ListingForm::JsonLines}}) {
    Command command = Parse({c.argument, "f"});
    ASSERT_EQ(command.action, Action::Decode) << c.argument << ": " << command.error;
    EXPECT_EQ(command.options.form, c.form) << c.argument;
  }
  for (std::string_view type : {"scn", "SCN", "Sc1", "sc1"}) {
    Command command = Parse({"-t", std::string(type), "f"});
    ASSERT_EQ(command.action, Action::Decode) << type << ": " << command.error;
    // The expected kind follows from the spelling: whatever is not "sc1" counts as SCN, so only
    // spellings of these two types belong in the list above.
    EXPECT_EQ(command.options.kind,
              EqualIgnoringCase(type, "sc1") ? SceneryKind::Sc1 : SceneryKind::Scn);
  }
}

// The messages are compared in full, so rewording one in the parser means changing its row here
// too.
TEST(CommandLineTest, UsageErrorsSayWhatWasWrong) {
  struct Case {
    std::vector<std::string> arguments;
    // The text without the "terravex: " in front and the hint line after it; those appear only
    // when the tool is run, as the tests of the shown output check.
    std::string error;
  };
  // A text that is no number is a "bad position", while a number beyond the limits is "out of
  // range" and is quoted as typed. 0.5 is refused as a start because it lies below 1, though 1.5
  // is accepted elsewhere, and $80000000 is 2147483648, one past the limit. In "-qz" the message
  // names only the unknown letter. Names of long options keep their case, so "--Type" is unknown,
  // although the values of --type may be written in either case.
  const Case cases[] = {
      {{"--bogus", "f"}, "unknown option '--bogus'"},
      {{"-x", "f"}, "unknown option '-x'"},
      {{"-qz", "f"}, "unknown option '-z'"},
      {{"--Type=scn", "f"}, "unknown option '--Type'"},
      {{"-t", "scx", "f"}, "bad type 'scx' for --type (scn or sc1)"},
      {{"--type=", "f"}, "bad type '' for --type (scn or sc1)"},
      {{"-s", "abc", "f"}, "bad position 'abc' for --start"},
      {{"--start=", "f"}, "bad position '' for --start"},
      {{"--start=1e", "f"}, "bad position '1e' for --start"},
      {{"-e", "0x", "f"}, "bad position '0x' for --stop"},
      {{"-s", "$4G", "f"}, "bad position '$4G' for --start"},
      {{"--stop=12,34", "f"}, "bad position '12,34' for --stop"},
      // A start must address a byte; neither position may pass the 32-bit ones.
      {{"-s", "0", "f"}, "--start '0' is out of range (a position from 1 to 2147483647)"},
      {{"-s-5", "f"}, "--start '-5' is out of range (a position from 1 to 2147483647)"},
      {{"-s", "0.5", "f"}, "--start '0.5' is out of range (a position from 1 to 2147483647)"},
      {{"-s", "3e9", "f"}, "--start '3e9' is out of range (a position from 1 to 2147483647)"},
      {{"-s", "2147483647.5", "f"},
       "--start '2147483647.5' is out of range (a position from 1 to 2147483647)"},
      {{"-s", "1e39", "f"}, "--start '1e39' is out of range (a position from 1 to 2147483647)"},
      {{"--stop=1e39", "f"}, "--stop '1e39' is out of range (a position of at most 2147483647)"},
      {{"-e", "-1e39", "f"}, "--stop '-1e39' is out of range (a position of at most 2147483647)"},
      {{"-e", "$80000000", "f"},
       "--stop '$80000000' is out of range (a position of at most 2147483647)"},
      {{"-e", "2147483648", "f"},
       "--stop '2147483648' is out of range (a position of at most 2147483647)"},
      // Options of which one would be dropped without a word.
      {{"-c", "-o", "out", "f"},
       "--stdout cannot be used with --output: the listing goes to standard output, and no map"},
      {{"--parents", "-c", "f"},
       "--stdout cannot be used with --parents: the listing goes to standard output, and no map"},
      {{"--parents", "f"},
       "--parents needs --output: it keeps the folders of the FILEs under that folder"},
      {{"--parents", "-o", "out", "a/../../b.scn"},
       "--parents cannot keep the folder of 'a/../../b.scn': it leads out of the --output "
       "folder"},
      {{"f", "-s"}, "option '-s' needs a value"},
      {{"f", "--output"}, "option '--output' needs a value"},
      {{"--output=", "f"}, "empty folder name for --output"},
      {{"--quiet=yes", "f"}, "option '--quiet' takes no value"},
      {{"--map=", "f"}, "empty file name for --map"},
      {{"--map=m.svg", "a.scn", "b.scn"},
       "--map=FILE.svg draws the map of one FILE, not of 2; --map alone draws NAME.svg beside "
       "each listing"},
      // The form that once named the map is refused rather than decoding the SVG file.
      {{"--map", "a b.svg", "f"},
       "'a b.svg' is an SVG file, not scenery: name the map as --map=a b.svg"},
      {{"--html", "f", "v.HTML"}, "'v.HTML' is a page, not scenery: name it as --html=v.HTML"},
      {{"--map=areas/A.Sc1", "f"},
       "--map names the scenery file 'areas/A.Sc1'; give the SVG file's name, as in "
       "--map=FILE.svg"},
      {{"--html=v.html", "a.scn", "b.scn"},
       "--html=FILE.html shows one FILE, not 2; --html alone writes NAME.html beside each listing"},
      {{"--html=a.scn", "b.scn"},
       "--html names the scenery file 'a.scn'; give the page's name, as in --html=FILE.html"},
      {{"--html=", "f"}, "empty file name for --html"},
      // A map or page on standard output takes it alone.
      {{"--map=-", "-c", "f"},
       "--map=- writes to standard output, where the listing goes (-c, --only, or the FILE - "
       "without -o): name a file, or send the listing to one"},
      {{"--html=-", "-"},
       "--html=- writes to standard output, where the listing goes (-c, --only, or the FILE - "
       "without -o): name a file, or send the listing to one"},
      {{"--map=-", "--only=1D", "f"},
       "--map=- writes to standard output, where the listing goes (-c, --only, or the FILE - "
       "without -o): name a file, or send the listing to one"},
      {{"--map=-", "--html=-", "f"},
       "--map=- and --html=- would both write to standard output: name a file for one of them"},
      {{"--diff", "--map=-", "a", "b"},
       "--diff writes its report to standard output: give the map a file, as --map=FILE.svg"},
      {{"--html=v.html", "--format=jsonl", "f"},
       "--html cannot be used with --format: the viewer shows the text listing"},
      {{"--html=v.html", "--only=1D", "-c", "f"},
       "--html cannot be used with --only: the viewer shows the whole listing"},
      {{"-q"}, "no FILE given"},
      {{"-s", "5", "--"}, "no FILE given"},
      // The records for programs: the bad item of a type list is named.
      {{"--format=xml", "f"}, "bad format 'xml' for --format (text or jsonl)"},
      {{"--only=05,zz,1D", "f"},
       "bad item 'zz' for --only (a type code such as 1D, a range such as 24-2A, or a type or "
       "family name of --list-types)"},
      {{"--only=2A-24", "f"},
       "bad item '2A-24' for --only (a type code such as 1D, a range such as 24-2A, or a type "
       "or family name of --list-types)"},
      {{"--only=05,", "f"},
       "bad item '' for --only (a type code such as 1D, a range such as 24-2A, or a type or "
       "family name of --list-types)"},
      // A name of standard input whose folder --parents would keep must stay below the folder.
      {{"--parents", "-o", "o", "--name=../p.scn", "-"},
       "--parents cannot keep the folder of --name '../p.scn': it leads out of the --output "
       "folder (give a name below it)"},
      {{"--parents", "-o", "o", "--name=a/../../p.scn", "-"},
       "--parents cannot keep the folder of --name 'a/../../p.scn': it leads out of the "
       "--output folder (give a name below it)"},
      {{"--parents", "-o", "o", "--name=/abs/p.scn", "-"},
       "--parents cannot keep the folder of --name '/abs/p.scn': it leads out of the --output "
       "folder (give a name below it)"},
      {{"--only=1D", "-o", "out", "f"},
       "--only cannot be used with --output: a listing of some types goes to standard output"},
      {{"--no-listing", "f"}, "--no-listing needs --summary: it leaves nothing but the summary"},
      {{"--summary", "--no-listing", "-c", "f"},
       "--no-listing cannot be used with --stdout: no listing is written"},
  };
  for (const Case& c : cases) {
    Command command = Parse(c.arguments);
    // Not an ASSERT, so one wrong row does not hide the others; the expected message is printed to
    // tell which row failed.
    EXPECT_EQ(command.action, Action::UsageError) << c.error;
    EXPECT_EQ(command.error, c.error);
  }
}

// ---------------------------------------------------------------------------------------------
// What the tool shows for them.

struct Shown {
  int status;
  std::string output;
  // Kept apart from the output, so a test can require that one stream is empty while the other has
  // text.
  std::string errors;
};

// Runs the tool against an empty file system, so a FILE named in the arguments does not exist
// there. That suits command lines that end before a file is opened; a test that needs scenery sets
// up its own file system.
Shown RunTool(const std::vector<std::string>& arguments) {
  MemoryConsole console({});
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  // The run must come before the texts are collected, and the strings of Shown outlive the local
  // console.
  int status = RunCommandLine(views, console, fs, clock);
  return {status, console.transcript(), console.errors()};
}

TEST(CommandLineTest, HelpAndVersionGoToStandardOutputWithStatusZero) {
  Shown help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this requires the
  // help to begin with these two lines.
  EXPECT_EQ(help.output.rfind("Usage: terravex\n       terravex [OPTIONS] FILE...\n", 0), 0u);
  // Only the presence of these options is checked, so the help may list others and change its
  // wording freely.
  for (std::string_view option : {"--type=scn|sc1", "--start=N", "--stop=N", "--output=DIR",
                                  "--stdout", "--quiet", "--help", "--version"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.errors, "");

  Shown version = RunTool({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "terravex 1.0\n");
}

// Nothing may reach standard output here, so a script that redirects the listing to a file does
// not find an error message in it.
TEST(CommandLineTest, UsageErrorIsOneLineAndAHintWithStatusTwo) {
  Shown shown = RunTool({"--stop", "x", "lake.scn"});
  EXPECT_EQ(shown.status, 2);
  EXPECT_EQ(shown.output, "");
  EXPECT_EQ(shown.errors,
            "terravex: bad position 'x' for --stop\n"
            "Try 'terravex --help' for more information.\n");
}

TEST(CommandLineTest, MapOfAGlobDrawsEachFilesMapAndLeavesTheSceneryAsItWas) {
  // The shell expands "--map *.scn" in a folder of two scenery files to this: each is decoded
  // with its own map, and neither is taken for a map's name.
  MemoryConsole console({});
  // Unlike RunTool, this keeps the file system in the test, because the files left after the run
  // are what it checks.
  MemoryFileSystem fs;
  FixedClock clock({2001, 1, 5, 9, 4, 59, 50});
  fs.AddFile("a.scn", "\x04\x04");
  fs.AddFile("b.scn", "\x04");
  std::vector<std::string_view> arguments = {"-q", "--map", "a.scn", "b.scn"};
  EXPECT_EQ(RunCommandLine(arguments, console, fs, clock), 0);
  // Had "a.scn" been taken as the map's name, its two bytes would have been overwritten by the
  // drawing.
  EXPECT_EQ(fs.Contents("a.scn"), "\x04\x04");
  EXPECT_EQ(fs.Contents("b.scn"), "\x04");
  // The comparison covers order as well as names: the scenery files added above come first, then
  // the listing, map and SVG of a.scn, then those of b.scn. A missing or surplus output fails it.
  EXPECT_EQ(fs.names(), (std::vector<std::string>{"a.scn", "b.scn", "a.cod", "a.map", "a.svg",
                                                  "b.cod", "b.map", "b.svg"}));
  // The title shows that b.svg was drawn from b.scn and is not a second copy of the first file's
  // map.
  EXPECT_NE(fs.Contents("b.svg").find("<title>Map of b.scn</title>"), std::string::npos);
  // Named, the map is still refused a scenery file's name, and nothing is written.
  MemoryFileSystem untouched;
  // A fresh file system, since the first one already holds outputs and could not show that this
  // run wrote none.
  untouched.AddFile("a.scn", "\x04\x04");
  std::vector<std::string_view> named = {"--map=a.scn", "a.scn"};
  // Status 2 marks this as a usage error, not the failure of a single file. The console is shared
  // with the first run because its texts are not checked.
  EXPECT_EQ(RunCommandLine(named, console, untouched, clock), 2);
  // Not even a.cod may exist, so the refusal has to come before the first output is created.
  EXPECT_EQ(untouched.names(), (std::vector<std::string>{"a.scn"}));
}

}  // namespace
}  // namespace terravex
