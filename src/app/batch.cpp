#include "app/batch.h"

#include <map>
#include <optional>

#include "app/console/progress_bar.h"
#include "app/console/shown_name.h"
#include "app/run_outcome.h"
#include "platform/run_failure.h"
#include "records/record_framing.h"
#include "text/ascii.h"

namespace terravex {
namespace {

constexpr std::string_view kProgram = "terravex: ";
constexpr std::string_view kSc1Extension = ".SC1";
constexpr std::string_view kNoFile = "not found, or not a regular file";
constexpr std::string_view kEmpty = "the file is empty";
constexpr std::string_view kLongerThanAPosition =
    " bytes long, beyond the last position 2147483647; give a stop with -e to decode a part";
constexpr std::string_view kCutByTheEnd =
    ", the last cut by the end of the file (its missing bytes listed as 00)";

// What the decoders would show on the dialogue's screen goes nowhere in a batch.
class DiscardSink : public ByteSink {
 public:
  void Write(const char*, std::size_t) override {}
};

class NoProgress : public DecodeProgress {
 public:
  void BeforeRecord(double) override {}
};

// The start of the last part of a path.
std::size_t LastPartStart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// A FILE's path below the output folder: an absolute one is kept whole beneath it.
std::string_view WithoutLeadingSlashes(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return path;
}

// FILE without its extension: the last part's text before its last dot (a name that starts with
// its only dot keeps it).
std::string WithoutExtension(std::string_view file) {
  std::size_t last_part = LastPartStart(file);
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot <= last_part) return std::string(file);
  return std::string(file.substr(0, dot));
}

// The name as the file system tells names apart: "." parts and doubled slashes dropped, and on a
// system whose names ignore letter case, in capitals.
std::string ComparedName(std::string_view name) {
  std::string compared = name.starts_with('/') ? "/" : "";
  std::size_t part_start = 0;
  while (part_start <= name.size()) {
    std::size_t slash = std::min(name.find('/', part_start), name.size());
    std::string_view part = name.substr(part_start, slash - part_start);
    if (!part.empty() && part != ".") {
      if (!compared.empty() && compared.back() != '/') compared += '/';
      compared += part;
    }
    part_start = slash + 1;
  }
  return kNamesIgnoreCase ? AsciiUpper(compared) : compared;
}

// A failure of the file itself ("Cannot open FILE: reason") without the file's name, which the
// line names already: "terravex: FILE: Cannot open: reason". Other messages stay whole.
std::string WithoutTheFileName(std::string_view message, std::string_view file) {
  std::string named = " " + std::string(file) + ": ";
  std::size_t at = message.find(named);
  if (at == std::string_view::npos || message.substr(0, at).find(':') != std::string_view::npos) {
    return std::string(message);
  }
  return std::string(message.substr(0, at)) + std::string(message.substr(at + named.size() - 2));
}

std::string RecordsText(std::int64_t records) {
  return std::to_string(records) + (records == 1 ? " record" : " records");
}

class BatchRun {
 public:
  BatchRun(const BatchOptions& options, Console& console, FileSystem& file_system, Clock& clock,
           const TurnObserver& observe_turn)
      : options_(options),
        console_(console),
        file_system_(file_system),
        clock_(clock),
        observe_turn_(observe_turn),
        screen_(discard_, Console::kWidth, TextChannel::kConsoleLineEnd),
        // Names come from the command line, often from a wildcard over downloaded files.
        name_bytes_(NameBytesFor(console.ErrorIsTerminal())),
        listing_shares_the_terminal_(options.listing_to_stdout && console.OutputIsTerminal() &&
                                     console.ErrorIsTerminal()),
        // No bar over a listing shown on the same terminal.
        show_bar_(!options.quiet && console.ErrorIsTerminal() &&
                  !(options.listing_to_stdout && console.OutputIsTerminal())) {}

  // Decodes one file; false when it failed (its message is shown).
  bool DecodeFile(const std::string& file);

 private:
  void Fail(const std::string& file, std::string_view message) {
    Report(std::string(kProgram) + file + ": " + WithoutTheFileName(message, file));
  }
  // A line on standard error; it names files.
  void Report(std::string_view line) { console_.WriteError(Shown(line, name_bytes_)); }

  const BatchOptions& options_;
  Console& console_;
  FileSystem& file_system_;
  Clock& clock_;
  const TurnObserver& observe_turn_;
  DiscardSink discard_;
  TextChannel screen_;
  NameBytes name_bytes_;
  bool listing_shares_the_terminal_;
  bool show_bar_;
  bool listing_shown_ = false;  // a listing before the next one has reached standard output
};

bool BatchRun::DecodeFile(const std::string& file) {
  DecodeJob job(file_system_, clock_, screen_, observe_turn_);
  std::optional<ProgressBar> bar;
  try {
    switch (job.OpenScenery(file)) {
      case SceneryFound::kNoFile:
        Fail(file, kNoFile);
        return false;
      case SceneryFound::kEmpty:
        Fail(file, kEmpty);
        return false;
      case SceneryFound::kOpened:
        break;
    }
    // A decode to the end of such a file would overflow at position 2^31.
    if (!options_.stop && job.length() > kLastWholePosition) {
      Fail(file, "the file is " + std::to_string(job.length()) + std::string(kLongerThanAPosition));
      return false;
    }
    DecodeRequest request = BatchRequest(options_, file, job.length());
    request.after_another_listing = request.listing_to_stdout && listing_shown_;
    job.CreateOutputs(request);
    NoProgress no_progress;
    DecodeProgress* progress = &no_progress;
    if (show_bar_)
      progress =
          &bar.emplace(console_, clock_, Shown(file, name_bytes_), job.length(), request.start);
    job.Decode(request, *progress);
    job.Finish();
    listing_shown_ = listing_shown_ || job.listing_bytes() > 0;
    if (bar) bar->Clear();
    if (options_.quiet) return true;
    // The listing's last line is open on the terminal that also shows the summary.
    if (request.listing_to_stdout && listing_shares_the_terminal_) Report("");
    std::string summary = request.listing_to_stdout
                              ? file + " to " + std::string(kStandardOutputName)
                              : request.base_name + ".cod";
    summary += ": " + std::to_string(job.listing_bytes()) + " bytes, " + RecordsText(job.records());
    if (job.cut_by_the_end()) summary += kCutByTheEnd;
    Report(summary);
    return true;
  } catch (...) {
    std::optional<std::string> message = RunFailureMessage(std::current_exception());
    job.KeepWhatWasWritten();
    listing_shown_ = listing_shown_ || job.listing_bytes() > 0;
    if (bar) bar->Clear();
    if (!message) throw;  // an internal error, for main to report
    Fail(file, *message);
    return false;
  }
}

}  // namespace

DecodeRequest BatchRequest(const BatchOptions& options, const std::string& file,
                           std::int64_t length) {
  DecodeRequest request;
  request.kind = options.kind.value_or(
      EndsWithIgnoringCase(file, kSc1Extension) ? SceneryKind::Sc1 : SceneryKind::Scn);
  request.scenery_name = file;
  request.base_name = WithoutExtension(file);
  if (!options.output_folder.empty()) {
    std::string folder = options.output_folder;
    if (folder.back() != '/') folder += '/';
    std::string_view base_name = request.base_name;
    std::string kept(options.keep_folders ? WithoutLeadingSlashes(base_name)
                                          : base_name.substr(LastPartStart(base_name)));
    request.base_name = folder + kept;
  }
  request.start = options.start;
  request.stop = options.stop.value_or(static_cast<double>(length));
  request.listing_to_stdout = options.listing_to_stdout;
  request.svg_map_name = options.svg_map;
  return request;
}

std::optional<std::string> SharedOutputError(const BatchOptions& options) {
  if (options.listing_to_stdout) return std::nullopt;  // one listing after another
  std::map<std::string, const std::string*> owners;  // compared base name -> its FILE
  for (const std::string& file : options.files) {
    std::string base_name = BatchRequest(options, file, 0).base_name;
    auto [owner, added] = owners.emplace(ComparedName(base_name), &file);
    if (added) continue;
    std::string error = *owner->second + " and " + file + " would both be listed in " +
                        base_name + ".cod";
    if (!options.output_folder.empty() && !options.keep_folders) {
      error += "; --parents keeps their folders apart";
    }
    return error;
  }
  return std::nullopt;
}

int RunBatch(const BatchOptions& options, Console& console, FileSystem& file_system, Clock& clock,
             const TurnObserver& observe_turn) {
  BatchRun run(options, console, file_system, clock, observe_turn);
  bool all_decoded = true;
  for (const std::string& file : options.files) {
    if (!run.DecodeFile(file)) all_decoded = false;
  }
  return all_decoded ? kStatusDone : kStatusRunFailure;
}

}  // namespace terravex
