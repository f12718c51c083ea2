#include "fuzz/decode_harness.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "app/batch.h"
#include "app/number_answer.h"
#include "map/map_drawing.h"
#include "platform/path_parts.h"
#include "testkit/field_round_trip.h"
#include "testkit/memory_run.h"
#include "text/ascii.h"
#include "text/fast_path_check.h"

namespace terravex::fuzz {
namespace {

constexpr std::string_view kBaseName = "BASE";
constexpr const char* kSceneryNames[] = {"BASE.SCN", "BASE.SC1"};
constexpr const char* kOutputNames[] = {"BASE.cod", "BASE.map"};
constexpr const char* kSvgName = "BASE.svg";
constexpr std::string_view kListingExtension = ".cod";
constexpr std::string_view kMapExtension = ".map";
// A byte of the map run's name that would separate folders is written so: the name is one file's.
constexpr char kInPlaceOfASeparator = '_';
// The start of the listing's line after its head; longer than the bytes a name takes from a case.
constexpr std::string_view kAfterTheHead = "\r\nStarting @ ";
static_assert(kAfterTheHead.size() > kNameBytesFromScenery);
constexpr std::size_t kAnswerLines = 3;  // type, start and stop; the name is always BASE
constexpr std::size_t kTypeAnswer = 0;
constexpr std::size_t kStartAnswer = 2;
constexpr std::size_t kStopAnswer = 3;
constexpr ClockReading kFixedReading{2026, 12, 22, 12, 30, 45, 67};

// Thrown by the turn checks to stop a run at the first turn that breaks a rule; no
// std::exception, so that the run's own failure handling lets it through.
struct RunawayStopped {};

// Checks every turn of a walk; `after_turn`, when given, runs after each turn that keeps the rules.
class TurnChecks : public RecordObserver {
 public:
  explicit TurnChecks(TurnRules& rules, std::function<void()> after_turn = nullptr)
      : rules_(rules), after_turn_(std::move(after_turn)) {}
  void RecordEnds(const DecodeContext& ctx, double from, RecordOutcome) override {
    if (!rules_.Check(from, ctx.position)) throw RunawayStopped{};
    if (after_turn_) after_turn_();
  }

 private:
  TurnRules& rules_;
  std::function<void()> after_turn_;
};

// The most turns a run may take: none when an answer is missing or no number (the run ends with
// the input) or the start is 0 or below; else one per whole byte from start to range end, plus one.
std::int64_t TurnLimit(const std::vector<std::string>& answers, std::size_t length) {
  if (answers.size() <= kStopAnswer) return 0;
  std::optional<double> start = ParseNumberAnswer(answers[kStartAnswer]);
  std::optional<double> stop = ParseNumberAnswer(answers[kStopAnswer]);
  if (!start || !stop || !(*start > 0)) return 0;
  double end = std::min(*stop, static_cast<double>(length));
  double span = std::max(0.0, end - *start);
  return static_cast<std::int64_t>(std::floor(span)) + 1;
}

std::string_view LastLine(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::size_t line_end = text.rfind('\n');
  return line_end == std::string_view::npos ? text : text.substr(line_end + 1);
}

}  // namespace

HarnessCase ReadHarnessCase(std::span<const std::uint8_t> input) {
  std::string bytes(reinterpret_cast<const char*>(input.data()), input.size());
  HarnessCase decode_case;
  std::size_t at = 0;
  for (std::size_t answer = 0; answer < kAnswerLines; ++answer) {
    std::size_t line_end = bytes.find('\n', at);
    if (line_end == std::string::npos) return decode_case;
    decode_case.answers.push_back(bytes.substr(at, line_end - at));
    if (answer == kTypeAnswer) decode_case.answers.emplace_back(kBaseName);
    at = line_end + 1;
  }
  decode_case.scenery = bytes.substr(at);
  return decode_case;
}

std::string HarnessInput(const std::string& type, const std::string& start, const std::string& stop,
                         const std::string& scenery) {
  return type + "\n" + start + "\n" + stop + "\n" + scenery;
}

bool TurnRules::Check(double from, double to) {
  ++turns_;
  std::string turn = "turn " + std::to_string(turns_);
  std::size_t faults_before = faults_.size();
  if (next_from_ && from != *next_from_) {
    faults_.push_back(turn + " starts at " + std::to_string(from) +
                      ", not where the last one ended, " + std::to_string(*next_from_));
  }
  if (!(to > from)) {
    faults_.push_back(turn + " does not move forward: " + std::to_string(from) + " -> " +
                      std::to_string(to));
  }
  if (turns_ > limit_) {
    faults_.push_back(turn + " is past the limit of " + std::to_string(limit_));
  }
  next_from_ = to;
  return faults_.size() == faults_before;
}

std::size_t ReadBlockSize(const HarnessCase& decode_case) {
  return 1 + decode_case.scenery.size() % kLargestFuzzBlock;
}

namespace {

// A listing from its line after the head, which names the file (and lays out its line by the
// name's length); the whole listing when it has no such line.
std::string_view AfterTheHead(std::string_view listing) {
  std::size_t after_head = listing.find(kAfterTheHead);
  return after_head == std::string_view::npos ? listing : listing.substr(after_head);
}

// The files of the folder that are not among the names allowed.
std::vector<std::string> FilesNotAllowed(const testkit::MemoryFileSystem& fs,
                                         const std::set<std::string>& allowed) {
  std::vector<std::string> others;
  for (const std::string& name : fs.names()) {
    if (!allowed.contains(name)) others.push_back(name);
  }
  return others;
}

// The scenery files and the outputs of a dialogue run.
std::set<std::string> DialogueFiles() {
  std::set<std::string> files(std::begin(kSceneryNames), std::end(kSceneryNames));
  files.insert(std::begin(kOutputNames), std::end(kOutputNames));
  return files;
}

// The scenery file cut short at the end of a turn, as another program might while it is read.
struct Cut {
  std::int64_t turn;
  std::size_t length;
};

HarnessOutcome RunOnce(const HarnessCase& decode_case, std::optional<Cut> cut) {
  HarnessOutcome outcome;
  testkit::MemoryRun run(decode_case.answers);
  run.clock = testkit::FixedClock(kFixedReading);
  for (const char* name : kSceneryNames) run.fs.AddFile(name, decode_case.scenery);
  outcome.turn_limit = TurnLimit(decode_case.answers, decode_case.scenery.size());
  std::string scenery_after = decode_case.scenery;  // what the scenery files must hold at the end

  outcome.read_block_size = ReadBlockSize(decode_case);

  auto fault = [&](std::string text) { outcome.faults.push_back(std::move(text)); };
  TurnRules rules(outcome.turn_limit);
  TurnChecks checks(rules, [&] {
    if (cut && rules.turns() == cut->turn) {
      for (const char* name : kSceneryNames) run.fs.CutShort(name, cut->length);
      scenery_after.resize(cut->length);
    }
  });
  try {
    outcome.status = run.Go(&checks, outcome.read_block_size);
  } catch (const RunawayStopped&) {
    outcome.status = -1;
  }
  outcome.turns = rules.turns();
  outcome.faults = rules.faults();
  outcome.transcript = run.transcript();
  outcome.listing = run.fs.Contents(kOutputNames[0]);

  const std::string shrank = "The file shrank to ";
  if (outcome.status == 1 && LastLine(outcome.transcript).empty()) {
    fault("status 1 without a message");
  } else if (LastLine(outcome.transcript).starts_with(shrank) &&
             (!cut || LastLine(outcome.transcript) !=
                          shrank + std::to_string(cut->length) + " bytes during the decode")) {
    fault("a shrink that did not happen: " + std::string(LastLine(outcome.transcript)));
  } else if (outcome.status != 0 && outcome.status != 1 && outcome.faults.empty()) {
    fault("exit status " + std::to_string(outcome.status));
  }
  if (outcome.status == 0 && outcome.turn_limit > 0 && !decode_case.scenery.empty() &&
      outcome.turns == 0) {
    fault("a run past a start above 0 decoded no record");
  }
  for (const char* name : kSceneryNames) {
    if (run.fs.Contents(name) != scenery_after) {
      fault(std::string("the scenery file ") + name + " was changed");
    }
  }
  for (const std::string& name : FilesNotAllowed(run.fs, DialogueFiles())) {
    fault("the run created " + name);
  }
  return outcome;
}

// The case decoded again by the command line with an SVG map, checked against `outcome`'s run.
void RunWithMap(const HarnessCase& decode_case, HarnessOutcome& outcome) {
  const std::vector<std::string>& answers = decode_case.answers;
  std::optional<double> start = ParseNumberAnswer(answers[kStartAnswer]);
  std::optional<double> stop = ParseNumberAnswer(answers[kStopAnswer]);
  if (!start || !stop) return;  // the dialogue asked again and ran out of answers
  outcome.drew_map = true;
  // The dialogue's reading of the type answer.
  bool sc1 = AsciiUpper(TrimBlanks(answers[kTypeAnswer])) == "SC1";
  BatchOptions options;
  options.kind = sc1 ? SceneryKind::Sc1 : SceneryKind::Scn;
  options.start = *start;
  options.stop = *stop;
  options.svg_map = {ExtraOutput::Place::Named, kSvgName};
  std::string base_name = MapRunBaseName(decode_case);
  std::string scenery_name = base_name + (sc1 ? ".SC1" : ".SCN");
  std::string listing_name = base_name + std::string(kListingExtension);
  options.files = {scenery_name};

  testkit::MemoryFileSystem fs;
  testkit::MemoryConsole console(std::vector<std::string>{});
  testkit::FixedClock clock(kFixedReading);
  fs.AddFile(scenery_name, decode_case.scenery);
  TurnRules rules(outcome.turn_limit);
  TurnChecks checks(rules);
  try {
    outcome.map_status = RunBatch(options, console, fs, clock, &checks);
  } catch (const RunawayStopped&) {
    outcome.map_status = -1;
  }
  auto fault = [&](std::string text) { outcome.faults.push_back("with a map: " + text); };
  for (const std::string& turn_fault : rules.faults()) fault(turn_fault);
  if (outcome.map_status != 0 && outcome.map_status != 1) {
    if (rules.faults().empty()) fault("exit status " + std::to_string(outcome.map_status));
    return;
  }
  if (outcome.map_status != outcome.status) {
    fault("exit status " + std::to_string(outcome.map_status) + ", the dialogue's " +
          std::to_string(outcome.status) + ": " + console.errors());
  }
  if (outcome.map_status == 1 && console.errors().empty()) fault("status 1 without a message");
  if (AfterTheHead(fs.Contents(listing_name)) != AfterTheHead(outcome.listing)) {
    fault("the listing differs from the listing without a map");
  }
  if (fs.Contents(scenery_name) != decode_case.scenery) fault("the scenery file was changed");
  std::set<std::string> allowed = {scenery_name, listing_name,
                                   base_name + std::string(kMapExtension), kSvgName};
  for (const std::string& name : FilesNotAllowed(fs, allowed)) fault("the run created " + name);
  outcome.svg = fs.Contents(kSvgName);
  if (outcome.map_status == 0 && outcome.svg.empty()) fault("no SVG map written");
  if (!outcome.svg.empty()) {
    for (const std::string& svg_fault : SvgFaults(outcome.svg)) fault("the SVG map " + svg_fault);
  }

  // The same decode as JSON Lines.
  options.svg_map = {};
  options.form = ListingForm::JsonLines;
  std::string json_name = base_name + std::string(ListingExtension(ListingForm::JsonLines));
  TurnRules json_rules(outcome.turn_limit);
  TurnChecks json_checks(json_rules);
  int json_status = -1;
  try {
    json_status = RunBatch(options, console, fs, clock, &json_checks);
  } catch (const RunawayStopped&) {
    json_status = -1;
  }
  for (const std::string& turn_fault : json_rules.faults()) fault("as JSON Lines: " + turn_fault);
  if (json_status != outcome.status) {
    fault("as JSON Lines: exit status " + std::to_string(json_status) + ", the dialogue's " +
          std::to_string(outcome.status));
  }
  if (json_status == 0) {
    for (const std::string& json_fault :
         JsonLinesFaults(fs.Contents(json_name), decode_case.scenery)) {
      fault("the JSON Lines: " + json_fault);
    }
  }
}

}  // namespace

std::string MapRunBaseName(const HarnessCase& decode_case) {
  std::size_t tail = std::min(decode_case.scenery.size(), kNameBytesFromScenery);
  std::string name =
      std::string(kBaseName) + decode_case.scenery.substr(decode_case.scenery.size() - tail);
  std::replace_if(name.begin(), name.end(), IsFolderSeparator, kInPlaceOfASeparator);
  return name;
}

bool DrawsMap(const HarnessCase& decode_case) {
  if (decode_case.answers.size() <= kStopAnswer) return false;
  const std::string& type = decode_case.answers[kTypeAnswer];
  return !type.empty() && (type.back() == ' ' || type.back() == '\t');
}

HarnessOutcome RunHarnessCase(const HarnessCase& decode_case) {
  // Every run of the case also writes each fast-path text by the general rules and compares.
  FastPathCheck::Start();
  HarnessOutcome outcome = RunOnce(decode_case, std::nullopt);
  if (outcome.faults.empty() && DrawsMap(decode_case)) {
    RunWithMap(decode_case, outcome);
  }
  // The same case once more with the file cut to half its length at the middle turn.
  if (outcome.faults.empty() && outcome.turns >= 2) {
    Cut cut{outcome.turns / 2, decode_case.scenery.size() / 2};
    for (const std::string& fault : RunOnce(decode_case, cut).faults) {
      outcome.faults.push_back("with the file cut to " + std::to_string(cut.length) +
                               " bytes at turn " + std::to_string(cut.turn) + ": " + fault);
    }
  }
  // Every stored field of every record encodes back to the record's bytes.
  for (SceneryKind kind : {SceneryKind::Scn, SceneryKind::Sc1}) {
    for (const std::string& fault : testkit::FieldRoundTripFaults(decode_case.scenery, kind)) {
      outcome.faults.push_back("the fields' round trip: " + fault);
    }
  }
  if (std::optional<std::string> difference = FastPathCheck::Stop()) {
    outcome.faults.push_back("a fast path differs: " + *difference);
  }
  return outcome;
}

}  // namespace terravex::fuzz
