/*
 * Runs a question-and-answer session on the console and turns the answers into one decode that
 * fills a listing and a map. DecodeRun drives a Run object: Execute asks, opens, writes the
 * headers and loops over the records, then Finish closes the outputs. Failures travel as
 * exceptions up to DecodeRun, which saves the outputs before it shows the message. DecodeContext
 * carries the position from record to record, and the loop judges by it alone when to end. Number
 * answers go through ParseNumberAnswer, which checks the text itself before converting it.
 */
#include "app/decode_run.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "records/decode_context.h"
#include "app/directory_listing.h"
#include "text/number_text.h"
#include "app/progress_line.h"
#include "records/record_framing.h"
#include "text/run_failure.h"
#include "records/sc1_header.h"

namespace terravex {
namespace {

constexpr int kBannerColumn = 30;
constexpr std::string_view kBanner[] = {
    "Terravex ",
    "     Version 1.0",
    "Written by Varnholt",
    "Send comments and findings to the Terravex team",
};
constexpr std::string_view kTypePrompt = "Scenery Type (SCN or SC1) ? ";
constexpr std::string_view kSc1Answer = "SC1";
constexpr std::string_view kSc1Head =
    "------------------------ASD SC1 Files ----------------------------";
constexpr std::string_view kScnHead =
    "------------------------- SCN Files ------------------------------";
constexpr int kRuleLength = 66;
constexpr std::string_view kNamePrompt = "Enter Filename to decode (without extension) - ";
// "\?" keeps the runs of question marks from being read as trigraphs.
constexpr std::string_view kStartText = "Start Decoding at (1-\?\?\?) ";
// Kept apart from kStartText because NumberAnswer repeats its prompt after a bad answer: only this
// part is shown again.
constexpr std::string_view kStartPrompt = "? ";
constexpr std::string_view kStopPrompt = "Stop Decoding at (\?\?\?\?\?)  ? ";
constexpr std::string_view kRedo = "Redo from start";

constexpr std::string_view kNotFound = " *** File name not found ***";
constexpr std::string_view kInputPastEnd = "Input past end";
constexpr std::string_view kCutByTheEnd =
    "The file ends within the last record; its missing bytes are listed as 00";

constexpr int kFileWidth = 200;
constexpr int kSeparatorLength = 105;
constexpr char kSeparatorByte = static_cast<char>(219);  // a solid block in code page 437

struct SceneryType {
  SceneryKind kind;
  std::string_view head;
  std::string_view pattern;    // the extension the directory listing shows
  std::string_view extension;  // appended to the typed name
};
constexpr SceneryType kScn{SceneryKind::Scn, kScnHead, ".scn", ".SCN"};
constexpr SceneryType kSc1{SceneryKind::Sc1, kSc1Head, ".sc1", ".SC1"};

// Only space and tab count. A carriage return left in an answer would stay part of it, and a
// number answer would then be refused.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The result points into the argument's characters, so it must not outlive them.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// An output file with the channel that writes to it.
struct OutputChannel {
  OutputChannel(std::unique_ptr<OutputFile> output)
      : file(std::move(output)), channel(*file, kFileWidth, TextChannel::kFileLineEnd) {}
  // Must be declared before channel: members are initialised in this order, and the channel is
  // built on *file. Destruction runs the other way, so the file outlives the channel.
  std::unique_ptr<OutputFile> file;
  TextChannel channel;

  void FlushAndClose() {
    channel.Flush();
    file->Close();
  }
};

// Holds references to what DecodeRun was given, the observer included, so a Run must not outlive
// that call.
class Run {
 public:
  Run(Console& console, FileSystem& file_system, Clock& clock, const TurnObserver& observe_turn)
      : console_(console),
        file_system_(file_system),
        clock_(clock),
        observe_turn_(observe_turn),
        screen_(console, Console::kWidth, TextChannel::kConsoleLineEnd) {}

  // The whole run; every early end that is not a normal one throws RunFailure.
  void Execute();
  // Ends the run normally: the output files get everything written and are closed.
  void Finish();
  // After a failure: keeps what was written as far as that can still be done.
  void KeepWhatWasWritten();
  // Shows a message on a line of its own; on standard error when the console has failed.
  void ShowMessage(std::string_view message);

 private:
  void Line(std::string_view text);
  std::string Answer();
  float NumberAnswer(std::string_view prompt);
  SceneryType AskType();
  void WriteHeaders(const std::string& base_name, std::int64_t length, double start);
  void RecordLoop(DecodeContext& ctx, std::int64_t known_length);

  Console& console_;
  FileSystem& file_system_;
  Clock& clock_;
  const TurnObserver& observe_turn_;
  TextChannel screen_;
  SceneryOpening scenery_;
  // Both outputs are null until Execute creates them, so a failure during the first questions
  // finds nothing to close.
  std::unique_ptr<OutputChannel> listing_;
  std::unique_ptr<OutputChannel> map_;
  bool cut_by_the_end_ = false;  // a byte beyond the end of the file was read (as 0)
};

// A line of its own: an open line is ended first.
void Run::Line(std::string_view text) {
  if (screen_.column() != 0) screen_.EndLine();
  screen_.WriteText(text);
  screen_.EndLine();
}

// Flushes first, so that the prompt is on screen before the wait for input.
std::string Run::Answer() {
  screen_.Flush();
  std::string answer;
  if (!console_.ReadAnswer(answer)) throw RunFailure(std::string(kInputPastEnd));
  screen_.LineEndedOutside();  // the answer's line end is on screen
  return answer;
}

// Asks until an answer parses. The only other way out is the RunFailure that Answer throws at the
// end of the input.
float Run::NumberAnswer(std::string_view prompt) {
  for (;;) {
    screen_.WriteText(prompt);
    if (std::optional<float> value = ParseNumberAnswer(Answer())) return *value;
    Line(kRedo);
  }
}

SceneryType Run::AskType() {
  screen_.WriteText(kTypePrompt);
  // Anything but SC1 selects SCN, without asking again: " sc1 " gives SC1, while an empty answer
  // or "SC2" gives SCN.
  return AsciiUpper(Trimmed(Answer())) == kSc1Answer ? kSc1 : kScn;
}

void Run::Execute() {
  console_.ClearScreen();
  for (std::string_view line : kBanner) {
    screen_.TabTo(kBannerColumn);
    screen_.WriteText(line);
    screen_.EndLine();
  }
  screen_.EndLine();
  screen_.EndLine();

  SceneryType type = AskType();
  Line(type.head);
  ListDirectory(screen_, file_system_, type.pattern);
  Line(std::string(kRuleLength, '-'));

  screen_.WriteText(kNamePrompt);
  // Taken as typed, without trimming: blanks around the name become part of all three file names.
  std::string base_name = Answer();
  scenery_ = file_system_.OpenScenery(base_name + std::string(type.extension));
  if (scenery_.file == nullptr) throw RunFailure(std::string(kNotFound));
  std::int64_t length = scenery_.file->Size();
  if (length == 0) throw RunFailure(std::string(kNotFound));

  screen_.EndLine();
  screen_.WriteText("Input File Length = ");
  screen_.WriteNumber(Number::int32(length));
  screen_.EndLine();
  std::string listing_name = base_name + ".cod";
  screen_.WriteText("Decoded data will be written to - ");
  screen_.WriteText(AsciiUpper(listing_name));
  screen_.EndLine();

  // Both files are created before the range is asked for, so they exist even when the run ends at
  // those questions.
  listing_ =
      std::make_unique<OutputChannel>(file_system_.CreateOutput(listing_name, scenery_.identity));
  map_ = std::make_unique<OutputChannel>(
      file_system_.CreateOutput(base_name + ".map", scenery_.identity));

  screen_.EndLine();
  screen_.WriteText(kStartText);
  // The start is typed in single precision; from there every advance is exact.
  double start = NumberAnswer(kStartPrompt);
  float stop = NumberAnswer(kStopPrompt);
  // Tested after both questions, so the stop is asked for even when the start is 0. An empty
  // answer counts as 0 and ends here too; Finish still closes both files.
  if (!(start > 0)) return;  // an early end: the listing and map stay empty

  WriteHeaders(base_name, length, start);
  SceneryReader reader(*scenery_.file);
  DecodeContext ctx(reader, listing_->channel, screen_, type.kind);
  ctx.position = start;
  ctx.stop_position = stop;
  // Positions count from 1, so only a start of exactly 1 takes in the header of an SC1 file. A
  // start of 2 goes straight to the record loop.
  if (ctx.position == 1 && type.kind == SceneryKind::Sc1) DecodeSc1Header(ctx);
  // Set after the header, so that the first record begins with this state whatever came before.
  ctx.previous_record_recognised = true;

  TextChannel& listing = listing_->channel;
  listing.EndLine();
  listing.EndLine();
  listing.WriteText(std::string(kSeparatorLength, kSeparatorByte));
  listing.EndLine();
  listing.EndLine();
  // Uses ctx.position, not start, so that a position moved by the header decoding is the one
  // shown.
  WritePositionPrefix(listing, ctx.position);
  RecordLoop(ctx, length);
  // Copied out because the reader ends with this function, while Finish needs the answer later.
  cut_by_the_end_ = reader.read_past_end();
}

void Run::WriteHeaders(const std::string& base_name, std::int64_t length, double start) {
  // One reading of the clock for both headers.
  ClockReading now = clock_.Now();
  std::string date = DateText(now);
  std::string time = TimeText(now);
  auto write_head = [&](TextChannel& channel, std::string_view title) {
    channel.WriteText(date);
    channel.NextZone();
    channel.WriteText(time);
    channel.NextZone();
    channel.WriteText(std::string(title) + base_name);
    channel.NextZone();
    channel.WriteText("Length of File ");
    channel.WriteNumber(Number::int32(length));
    channel.EndLine();
  };

  TextChannel& listing = listing_->channel;
  write_head(listing, "Decode for ");
  listing.WriteText("Starting @ ");
  listing.WriteNumber(PositionNumber(start));
  listing.EndLine();
  listing.EndLine();
  listing.WriteText(std::string(kSeparatorLength, kSeparatorByte));
  listing.EndLine();
  listing.EndLine();

  map_->channel.EndLine();
  write_head(map_->channel, "Map for ");
}

// Tests its limits after a record, so at least one is decoded. With start 5 and stop 0, the record
// at 5 is decoded and the loop ends once the position is above 0.
void Run::RecordLoop(DecodeContext& ctx, std::int64_t known_length) {
  for (;;) {
    WriteProgressLine(screen_, ctx.position);
    // Saved now because DispatchRecord moves ctx.position.
    double from = ctx.position;
    DispatchRecord(ctx);
    // The observer is empty by default, and calling an empty std::function would throw.
    if (observe_turn_) observe_turn_(from, ctx.position);
    // The stop is inclusive: with stop 10, a record starting at 10 is still decoded, and one
    // starting at 11 is not.
    if (ctx.position > ctx.stop_position) return;
    // In a file of 100 bytes, position 100 is the last byte, so 100 goes on and 101 leads to the
    // length check.
    if (ctx.position > static_cast<double>(known_length)) {
      // Asked again only here: the file may have grown since the length was last known.
      known_length = ctx.scenery.Length();
      if (ctx.position > static_cast<double>(known_length)) return;
    }
  }
}

// Runs inside DecodeRun's try block. If closing fails here, KeepWhatWasWritten calls FlushAndClose
// on the same outputs again.
void Run::Finish() {
  if (listing_) listing_->FlushAndClose();
  if (map_) map_->FlushAndClose();
  if (cut_by_the_end_) Line(kCutByTheEnd);
  screen_.Flush();
}

void Run::KeepWhatWasWritten() {
  for (OutputChannel* output : {listing_.get(), map_.get()}) {
    if (output == nullptr) continue;
    // The try stands inside the loop so that a failing listing does not keep the map from being
    // closed.
    try {
      output->FlushAndClose();
    } catch (const RunFailure&) {
      // The run already ends with the first failure's message.
    }
  }
}

void Run::ShowMessage(std::string_view message) {
  try {
    Line(message);
    screen_.Flush();
  } catch (const RunFailure& console_failure) {
    console_.WriteError(message);
    // When the console's failure is what ended the run, both texts are the same and one is enough.
    if (message != console_failure.what()) console_.WriteError(console_failure.what());
  }
}

}  // namespace

// Copies the answer piece by piece into number while checking it, so forms that strtof would take,
// such as "inf", "nan" or "0x10", are refused. For example, " -1.5D2 " becomes "-1.5e2" and gives
// -150.
std::optional<float> ParseNumberAnswer(std::string_view answer) {
  std::string_view text = Trimmed(answer);
  if (text.empty()) return 0.0f;
  std::string number;  // the answer in the form strtof reads
  std::size_t i = 0;
  auto take_sign = [&] {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  };
  // Returns how many digits it took, so that the caller can insist on at least one.
  auto take_digits = [&] {
    std::size_t first = i;
    while (i < text.size() && IsDigit(text[i])) number += text[i++];
    return i - first;
  };
  take_sign();
  std::size_t digits = take_digits();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    digits += take_digits();
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, "." and "+" do not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // strtof knows no D exponent, so every exponent letter is written as e.
    number += 'e';
    ++i;
    take_sign();
    if (take_digits() == 0) return std::nullopt;
  }
  // Text left over, as in "12 3" or "12x", makes the whole answer invalid.
  if (i != text.size()) return std::nullopt;
  // Single precision holds 24 significant bits: 16777217 becomes 16777216.
  float value = std::strtof(number.c_str(), nullptr);
  // strtof returns infinity on overflow, so "1e39" is refused.
  if (std::isinf(value)) return std::nullopt;
  return value;
}

int DecodeRun(Console& console, FileSystem& file_system, Clock& clock,
              const TurnObserver& observe_turn) {
  // Declared outside the try block so that the handler can still use it.
  Run run(console, file_system, clock, observe_turn);
  try {
    run.Execute();
    run.Finish();
    return 0;
  } catch (const std::exception& failure) {
    // The outputs are saved before the console is touched, since the console may be what failed.
    run.KeepWhatWasWritten();
    run.ShowMessage(failure.what());
    return 1;
  }
}

}  // namespace terravex
