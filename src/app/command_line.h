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
enum class BackToBytes : std::uint8_t { None, Rebuild, Patch, Set };

// An SVG map or a viewer page asked for: beside each FILE's listing (NAME.svg, NAME.html, under
// --output like the listing), or in a file named for the one FILE.
struct ExtraOutput {
  enum class Place : std::uint8_t { None, BesideListing, Named };
  Place place = Place::None;
  std::string name;  // the file, when Named

  bool wanted() const { return place != Place::None; }
  // Named - : written to standard output.
  bool to_standard_output() const { return place == Place::Named && name == kStandardOutputFile; }
  // The file for a FILE whose listing is base_name plus its extension.
  std::string FileFor(std::string_view base_name, std::string_view extension) const {
    return place == Place::Named ? name : std::string(base_name) + std::string(extension);
  }
};

// What the options ask of every FILE.
struct BatchOptions {
  std::optional<SceneryKind> kind;  // none: SC1 for a name ending in ".sc1", SCN otherwise
  double start = 1;
  std::optional<double> stop;  // none: the file's length
  std::string output_folder;   // empty: the outputs are written beside each FILE
  bool keep_folders = false;   // each FILE's folder is kept under the output folder
  bool listing_to_stdout = false;
  ExtraOutput svg_map;      // the SVG map: NAME.svg, or a file of the one FILE's
  ExtraOutput viewer_page;  // the viewer page: NAME.html, or a file of the one FILE's
  bool quiet = false;
  int jobs = 1;  // the FILEs decoded at once; 0: as many as there are cores
  BackToBytes back_to_bytes = BackToBytes::None;  // the FILEs are its operands
  std::string base;  // --rebuild of a part: the file it is written over; empty: none
  std::string input_name = "stdin";  // the name standard input (the FILE "-") is decoded as
  ListingForm form = ListingForm::Text;
  std::optional<TypeSelection> only;  // none: every record type is listed
  bool summary = false;               // a table of the record types met after each FILE
  bool no_listing = false;            // the summary alone
  bool diff = false;                  // compare the two FILEs record by record
  std::size_t diff_context = kDefaultDiffContext;  // -U: equal records around each change
  bool diff_stat = false;                          // the comparison's counts by type alone
  bool textconv = false;          // the one FILE's records as lines without positions
  std::vector<std::string> sets;  // --set: POS:FIELD=VALUE each, in the order given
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
