// The command line, `terravex [OPTIONS] FILE...`, which decodes each FILE without asking: its
// arguments read into a batch's options, or the help, the version or a usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/decode_job.h"
#include "output/diff_report.h"
#include "platform/platform.h"
#include "records/decode_context.h"

namespace terravex {

// The way back from a decode's output to the bytes, instead of a decode.
enum class BackToBytes : std::uint8_t { None, Rebuild, Patch };

// What the options ask of every FILE.
struct BatchOptions {
  std::optional<SceneryKind> kind;  // none: SC1 for a name ending in ".sc1", SCN otherwise
  double start = 1;
  std::optional<double> stop;  // none: the file's length
  std::string output_folder;   // empty: the outputs are written beside each FILE
  bool keep_folders = false;   // each FILE's folder is kept under the output folder
  bool listing_to_stdout = false;
  std::string svg_map;  // the file of the SVG map of the one FILE; empty: no SVG map
  std::string viewer_page;  // the file of the viewer page of the one FILE; empty: none
  bool quiet = false;
  int jobs = 1;  // the FILEs decoded at once; 0: as many as there are cores
  BackToBytes back_to_bytes = BackToBytes::None;  // the FILEs are its operands
  std::string input_name = "stdin";  // the name standard input (the FILE "-") is decoded as
  ListingForm form = ListingForm::Text;
  std::optional<TypeSelection> only;  // none: every record type is listed
  bool summary = false;               // a table of the record types met after each FILE
  bool no_listing = false;            // the summary alone
  bool diff = false;                  // compare the two FILEs record by record
  std::size_t diff_context = kDefaultDiffContext;  // -U: equal records around each change
  bool diff_stat = false;             // the comparison's counts by type alone
  std::vector<std::string> files;
};

// The FILE that stands for standard input.
inline constexpr std::string_view kStandardInputFile = "-";

struct Command {
  enum class Action { Decode, Help, Version, ListTypes, UsageError };
  Action action = Action::Decode;
  BatchOptions options;
  std::string error;  // for a usage error: what was wrong
};

// Reads the arguments after the program's name (at least one). A help or version option acts
// where it stands; the first usage error ends the reading.
Command ParseCommandLine(const std::vector<std::string_view>& arguments);

// The text of --help and of --version.
std::string_view HelpText();
std::string_view VersionText();

// Runs the tool with arguments: the help, the version, a usage error (status 2, with a hint on
// standard error) or the batch over the files.
int RunCommandLine(const std::vector<std::string_view>& arguments, Console& console,
                   FileSystem& file_system, Clock& clock);

}  // namespace terravex
