#include "app/batch.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "app/console/progress_bar.h"
#include "app/ordered_jobs.h"
#include "app/run_outcome.h"
#include "platform/path_parts.h"
#include "platform/run_failure.h"
#include "records/record_framing.h"
#include "text/ascii.h"
#include "text/shown_bytes.h"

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

// A FILE's path below the output folder: an absolute one is kept whole beneath it, without its
// drive.
std::string_view WithoutLeadingSlashes(std::string_view path) {
  path.remove_prefix(DrivePrefixLength(path));
  while (!path.empty() && IsFolderSeparator(path.front())) path.remove_prefix(1);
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
  std::string compared = !name.empty() && IsFolderSeparator(name.front()) ? "/" : "";
  std::size_t part_start = 0;
  while (part_start <= name.size()) {
    std::size_t slash = std::min(name.find_first_of(kFolderSeparators, part_start), name.size());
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
  std::string named = " ";
  named += file;
  named += ": ";
  std::size_t at = message.find(named);
  if (at == std::string_view::npos || message.substr(0, at).find(':') != std::string_view::npos) {
    return std::string(message);
  }
  return std::string(message.substr(0, at)) + std::string(message.substr(at + named.size() - 2));
}

std::string RecordsText(std::int64_t records) {
  return std::to_string(records) + (records == 1 ? " record" : " records");
}

// Where one FILE's decode shows its progress and its lines on standard error.
class FileReport {
 public:
  virtual ~FileReport() = default;
  // The file is open and about to be decoded from `start`.
  virtual RecordObserver* Started(const std::string& file, std::int64_t length, double start) = 0;
  // The decode has ended, well or not, before its lines are reported.
  virtual void Ended() = 0;
  // A line on standard error (that names files).
  virtual void Report(std::string line) = 0;
};

// The files decoded at once: as asked, all the cores for 0, never more than there are files.
int BatchJobs(const BatchOptions& options) {
  int jobs = options.jobs;
  if (jobs == 0) jobs = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs),
                                                std::max<std::size_t>(options.files.size(), 1)));
}

// The bytes of all the files together, for the batch's bar; one that cannot be opened counts
// as empty (its decode says why).
std::int64_t BatchSize(FileSystem& file_system, const std::vector<std::string>& files) {
  std::int64_t bytes = 0;
  for (const std::string& file : files) {
    if (file == kStandardInputFile) continue;  // not known before it is read
    try {
      SceneryOpening scenery = file_system.OpenScenery(file);
      if (scenery.file) bytes += scenery.file->Size();
    } catch (const RunFailure&) {
      // As above: counted as empty.
    }
  }
  return bytes;
}

// The files a FILE's decode writes, standard output aside.
std::vector<std::string> OutputNames(const DecodeRequest& request) {
  std::vector<std::string> names;
  if (!request.no_listing && !request.listing_to_stdout) {
    names.push_back(request.base_name + std::string(ListingExtension(request.form)));
    names.push_back(request.base_name + ".map");
  }
  if (!request.svg_map_name.empty()) names.push_back(request.svg_map_name);
  if (!request.viewer_page_name.empty() && !request.no_listing) {
    names.push_back(request.viewer_page_name);
  }
  std::erase(names, kStandardOutputFile);
  return names;
}

class BatchRun {
 public:
  BatchRun(const BatchOptions& options, Console& console, FileSystem& file_system, Clock& clock,
           RecordObserver* observer)
      : options_(options),
        console_(console),
        file_system_(file_system),
        clock_(clock),
        observer_(observer),
        // Names come from the command line, often from a wildcard over downloaded files.
        name_bytes_(ShownBytesFor(console.ErrorIsTerminal(), console.TerminalCharacterSet())),
        listing_shares_the_terminal_(options.listing_to_stdout && console.OutputIsTerminal() &&
                                     console.ErrorIsTerminal()),
        // No bar over a listing shown on the same terminal.
        show_bar_(!options.quiet && console.ErrorIsTerminal() &&
                  !(options.listing_to_stdout && console.OutputIsTerminal())) {}

  // Claims every input of the batch, standard output's file and every output of every FILE,
  // before any FILE is decoded.
  void ClaimTheFiles();
  // Decodes the FILEs one after another, each shown as it ends.
  bool DecodeOneByOne();
  // Decodes the FILEs `jobs` at a time, each on a thread of its own, shown in their order.
  bool DecodeInParallel(int jobs);
  // After the batch: the summaries' total over its files, when several were summed up.
  void ShowTotal();

 private:
  class ReportAsItComes;
  class ReportInItsTurn;

  // Decodes the `owner`th file; false when it failed (its message reported). Several run at once
  // only without --stdout: then only standard input's listing changes what the run knows of
  // standard output, and the claims hold their own lock.
  bool DecodeFile(const std::string& file, OutputClaims::Owner owner, FileReport& showing);
  void CreateKeptFolders(const std::string& base_name);
  // A listing that has reached standard output is one the next there must follow.
  void NoteListing(const DecodeJob& job, bool to_stdout) {
    if (to_stdout && job.listing_bytes() > 0) listing_shown_ = true;
  }
  // A line on standard error; it names files.
  void Show(std::string_view line) { console_.WriteError(line); }

  // The summary of a FILE, kept by its decode for its turn to be shown.
  struct FileSummary {
    std::string name;
    RecordSummary summary;
    bool to_error;  // an output of the FILE went to standard output
  };
  // Shows the FILE's summary, if any, even with -q (it was asked for): on standard error when the
  // listing went to standard output; tab-separated when it is all that is written, off a terminal.
  void ShowSummary(std::size_t file);
  void ShowSummaryText(const std::string& label, const RecordSummary& summary, bool to_error);

  const BatchOptions& options_;
  Console& console_;
  FileSystem& file_system_;
  Clock& clock_;
  RecordObserver* observer_;
  ShownBytes name_bytes_;
  bool listing_shares_the_terminal_;
  bool show_bar_;
  bool listing_shown_ = false;  // a listing before the next one has reached standard output
  OutputClaims claims_;
  std::vector<std::optional<FileSummary>> summaries_ =
      std::vector<std::optional<FileSummary>>(options_.files.size());
  RecordSummary total_;
  int summed_ = 0;
  bool total_to_error_ = false;
  bool tab_heading_shown_ = false;
};

void BatchRun::ShowSummaryText(const std::string& label, const RecordSummary& summary,
                               bool to_error) {
  std::string text;
  if (options_.no_listing && !console_.OutputIsTerminal()) {
    if (!tab_heading_shown_) text = RecordSummary::TabSeparatedHeader();
    tab_heading_shown_ = true;
    text += summary.TabSeparated(label);
  } else {
    text = summary.Table(label + ": " + RecordsText(summary.records()));
  }
  if (!to_error) {
    console_.Write(text.data(), text.size());
    return;
  }
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    console_.WriteError(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

void BatchRun::ShowSummary(std::size_t file) {
  const std::optional<FileSummary>& kept = summaries_[file];
  if (!kept) return;
  ShowSummaryText(kept->name, kept->summary, kept->to_error);
  total_.Add(kept->summary);
  total_to_error_ = total_to_error_ || kept->to_error;
  ++summed_;
}

void BatchRun::ShowTotal() {
  if (summed_ > 1) ShowSummaryText("total", total_, total_to_error_);
}

void BatchRun::ClaimTheFiles() {
  const std::vector<std::string>& files = options_.files;
  claims_.ClaimStandardOutput(file_system_.StandardOutputIdentity());
  claims_.ClaimStandardError(file_system_.StandardErrorIdentity());
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto owner = static_cast<OutputClaims::Owner>(i);
    if (files[i] == kStandardInputFile) {
      // Decoded from a copy: no output of any FILE may lead to the file behind it.
      claims_.ClaimInput(file_system_.StandardInputIdentity(), OutputClaims::kWholeRun,
                         std::string(kStandardInputName));
    } else {
      claims_.ClaimInput(file_system_.Identify(files[i]), owner, "the scenery file " + files[i]);
    }
  }
  // Then every output of every FILE: two FILEs whose outputs lead to one file, or to one place
  // of a file not there yet, are both refused it before either creates anything.
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto owner = static_cast<OutputClaims::Owner>(i);
    for (const std::string& name : OutputNames(BatchRequest(options_, files[i], 0))) {
      claims_.ClaimOutput(file_system_, name, owner);
    }
  }
  // Before any job writes a line there.
  RefuseStandardErrorOnItsFiles(claims_, console_);
}

// With --parents, the folders between the output folder and the outputs.
void BatchRun::CreateKeptFolders(const std::string& base_name) {
  std::size_t slash = options_.output_folder.size();
  while ((slash = base_name.find_first_of(kFolderSeparators, slash + 1)) != std::string::npos) {
    file_system_.CreateFolder(base_name.substr(0, slash));
  }
}

bool BatchRun::DecodeFile(const std::string& file, OutputClaims::Owner owner, FileReport& showing) {
  const bool from_input = file == kStandardInputFile;
  const std::string& name = from_input ? options_.input_name : file;  // as the lines name it
  auto fail = [&](std::string_view message) {
    showing.Report(std::string(kProgram) + name + ": " + WithoutTheFileName(message, name));
  };
  // What the decoders would show on the dialogue's screen goes nowhere in a batch.
  DiscardSink discard;
  TextChannel screen(discard, Console::kWidth, TextChannel::kConsoleLineEnd);
  DecodeJob job(file_system_, clock_, screen, observer_);
  bool to_stdout = false;
  try {
    switch (from_input ? job.ReadStandardInput() : job.OpenScenery(file)) {
      case SceneryFound::NoFile:
        fail(kNoFile);
        return false;
      case SceneryFound::Empty:
        fail(kEmpty);
        return false;
      case SceneryFound::Opened:
        break;
    }
    // A decode to the end of such a file would overflow at position 2^31.
    if (!options_.stop && job.length() > kLastWholePosition) {
      fail("the file is " + std::to_string(job.length()) + std::string(kLongerThanAPosition));
      return false;
    }
    DecodeRequest request = BatchRequest(options_, file, job.length());
    to_stdout = request.listing_to_stdout;
    request.after_another_listing = to_stdout && listing_shown_;
    if (options_.keep_folders) CreateKeptFolders(request.base_name);
    job.CreateOutputs(request, claims_, owner);
    job.Decode(request, showing.Started(name, job.length(), request.start));
    job.Finish();
    NoteListing(job, to_stdout);
    showing.Ended();
    if (options_.summary && job.summary()) {
      // Standard output carries the listing, the map or the page: the summary goes beside it.
      const bool output_there = to_stdout || options_.svg_map.to_standard_output() ||
                                options_.viewer_page.to_standard_output();
      summaries_[owner].emplace(FileSummary{name, *job.summary(), output_there});
    }
    if (options_.quiet || options_.no_listing) return true;
    // The listing's last line is open on the terminal that also shows the summary.
    if (to_stdout && listing_shares_the_terminal_) showing.Report("");
    std::string summary = to_stdout
                              ? name + " to " + std::string(kStandardOutputName)
                              : request.base_name + std::string(ListingExtension(request.form));
    summary += ": " + std::to_string(job.listing_bytes()) + " bytes, " + RecordsText(job.records());
    if (job.cut_by_the_end()) summary += kCutByTheEnd;
    showing.Report(summary);
    return true;
  } catch (...) {
    std::optional<std::string> message = RunFailureMessage(std::current_exception());
    job.KeepOutputsAfterFailure(message.value_or(""));
    NoteListing(job, to_stdout);
    showing.Ended();
    if (!message) throw;  // an internal error, for main to report
    fail(*message);
    return false;
  }
}

// One file at a time: its own progress bar, its lines shown at once.
class BatchRun::ReportAsItComes : public FileReport {
 public:
  explicit ReportAsItComes(BatchRun& run) : run_(run) {}
  RecordObserver* Started(const std::string& file, std::int64_t length, double start) override {
    if (!run_.show_bar_) return nullptr;
    return &bar_.emplace(run_.console_, run_.clock_, TextForDisplay(file, run_.name_bytes_), length,
                         start);
  }
  void Ended() override { bar_.reset(); }
  void Report(std::string line) override { run_.Show(line); }

 private:
  BatchRun& run_;
  std::optional<ProgressBar> bar_;
};

bool BatchRun::DecodeOneByOne() {
  bool all_decoded = true;
  for (std::size_t i = 0; i < options_.files.size(); ++i) {
    ReportAsItComes showing(*this);
    if (!DecodeFile(options_.files[i], static_cast<OutputClaims::Owner>(i), showing)) {
      all_decoded = false;
    }
    ShowSummary(i);
  }
  return all_decoded;
}

// One file of several decoded at once: its progress where the batch's bar reads it, its lines
// kept for their turn.
class BatchRun::ReportInItsTurn : public FileReport, public RecordObserver {
 public:
  RecordObserver* Started(const std::string&, std::int64_t length, double start) override {
    length_ = length;
    start_ = start;
    return this;
  }
  // Told every few records only: the bar reads it ten times a second.
  void RecordStarts(const DecodeContext& ctx) override {
    if (++turns_ < kTurnsPerStore) return;
    turns_ = 0;
    Store(ctx.position);
  }
  void Ended() override { Store(static_cast<double>(length_) + 1); }
  void Report(std::string line) override { lines_.push_back(std::move(line)); }

  // Read on the showing thread while the decode runs.
  std::int64_t done() const { return done_.load(std::memory_order_relaxed); }
  std::int64_t decoded() const { return decoded_.load(std::memory_order_relaxed); }

  const std::vector<std::string>& lines() const { return lines_; }
  bool succeeded = false;

 private:
  // The bytes before the record at `position`, of the file and of the decoded stretch.
  void Store(double position) {
    double before = std::clamp(position - 1, 0.0, static_cast<double>(length_));
    done_.store(static_cast<std::int64_t>(before), std::memory_order_relaxed);
    decoded_.store(static_cast<std::int64_t>(std::max(before - (start_ - 1), 0.0)),
                   std::memory_order_relaxed);
  }

  static constexpr int kTurnsPerStore = 256;
  // The decodes of a batch stand side by side; each one's progress has a cache line of its own,
  // so that the threads do not take the line from each other at every store.
  static constexpr std::size_t kCacheLine = 64;

  std::int64_t length_ = 0;
  double start_ = 1;
  int turns_ = 0;
  alignas(kCacheLine) std::atomic<std::int64_t> done_{0};
  std::atomic<std::int64_t> decoded_{0};
  std::vector<std::string> lines_;
};

bool BatchRun::DecodeInParallel(int jobs) {
  const std::vector<std::string>& files = options_.files;
  std::vector<ReportInItsTurn> decodes(files.size());
  std::optional<BatchProgressBar> bar;
  if (show_bar_) bar.emplace(console_, clock_, BatchSize(file_system_, files));
  std::size_t shown = 0;
  bool all_decoded = true;
  OrderedJobs batch;
  batch.run = [&](std::size_t i) {
    decodes[i].succeeded = DecodeFile(files[i], static_cast<OutputClaims::Owner>(i), decodes[i]);
  };
  batch.show = [&](std::size_t i) {
    if (bar) bar->Clear();
    for (const std::string& line : decodes[i].lines()) Show(line);
    ShowSummary(i);
    if (!decodes[i].succeeded) all_decoded = false;
    ++shown;
  };
  batch.idle = [&] {
    if (!bar) return;
    BatchProgress progress{shown, files.size(), 0, 0};
    for (const ReportInItsTurn& decode : decodes) {
      progress.bytes_done += decode.done();
      progress.bytes_decoded += decode.decoded();
    }
    bar->Show(progress);
  };
  RunOrderedJobs(files.size(), jobs, batch);
  return all_decoded;
}

}  // namespace

DecodeRequest BatchRequest(const BatchOptions& options, const std::string& file,
                           std::int64_t length) {
  // Standard input is decoded as a file of its --name.
  const bool from_input = file == kStandardInputFile;
  const std::string& name = from_input ? options.input_name : file;
  DecodeRequest request;
  request.kind = options.kind.value_or(
      EndsWithIgnoringCase(name, kSc1Extension) ? SceneryKind::Sc1 : SceneryKind::Scn);
  request.scenery_name = name;
  request.base_name = WithoutExtension(name);
  request.header_name = request.base_name;
  if (!options.output_folder.empty()) {
    std::string folder = options.output_folder;
    if (!IsFolderSeparator(folder.back())) folder += kFolderSeparator;
    std::string_view base_name = request.base_name;
    std::string kept(options.keep_folders ? WithoutLeadingSlashes(base_name)
                                          : base_name.substr(LastPartStart(base_name)));
    request.base_name = folder + kept;
  }
  request.start = options.start;
  request.stop = options.stop.value_or(static_cast<double>(length));
  // Without an output folder, standard input's listing goes where its bytes came from: a pipe.
  // A listing of some types never replaces the full one.
  request.listing_to_stdout =
      !options.no_listing && (options.listing_to_stdout || options.only.has_value() ||
                              (from_input && options.output_folder.empty()));
  request.form = options.form;
  request.no_listing = options.no_listing;
  request.summary = options.summary;
  request.only = options.only ? &*options.only : nullptr;
  request.tool = VersionText();
  while (request.tool.ends_with('\n')) request.tool.pop_back();
  if (options.svg_map.wanted())
    request.svg_map_name = options.svg_map.FileFor(request.base_name, ".svg");
  if (options.viewer_page.wanted()) {
    request.viewer_page_name = options.viewer_page.FileFor(request.base_name, ".html");
  }
  return request;
}

std::optional<std::string> SharedOutputError(const BatchOptions& options) {
  // One listing after another on standard output, or none at all.
  if (options.listing_to_stdout || options.only || options.no_listing) return std::nullopt;
  std::map<std::string, const std::string*> owners;  // compared base name -> its FILE
  for (const std::string& file : options.files) {
    DecodeRequest request = BatchRequest(options, file, 0);
    if (request.listing_to_stdout) continue;  // standard input's listing to standard output
    const std::string& base_name = request.base_name;
    auto [owner, added] = owners.emplace(ComparedName(base_name), &file);
    if (added) continue;
    std::string error = *owner->second + " and " + file + " would both be listed in " + base_name +
                        std::string(ListingExtension(options.form));
    if (!options.output_folder.empty() && !options.keep_folders) {
      error += "; --parents keeps their folders apart";
    }
    return error;
  }
  return std::nullopt;
}

int RunBatch(const BatchOptions& options, Console& console, FileSystem& file_system, Clock& clock,
             RecordObserver* observer) {
  BatchRun run(options, console, file_system, clock, observer);
  try {
    run.ClaimTheFiles();
  } catch (const RunFailure& failure) {
    // A refusal of the whole run, before any job: standard error leads to one of its outputs.
    console.WriteError(std::string(kProgram) + failure.what());
    return kStatusRunFailure;
  }
  int jobs = BatchJobs(options);
  bool all_decoded = jobs > 1 ? run.DecodeInParallel(jobs) : run.DecodeOneByOne();
  run.ShowTotal();
  return all_decoded ? kStatusDone : kStatusRunFailure;
}

}  // namespace terravex
