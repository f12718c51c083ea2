#include "app/dialogue.h"

#include <optional>
#include <string>

#include "app/console/directory_listing.h"
#include "app/console/progress_line.h"
#include "app/number_answer.h"
#include "app/run_outcome.h"
#include "platform/run_failure.h"
#include "text/ascii.h"
#include "text/shown_bytes.h"

namespace terravex {
namespace {

// The one decode's outputs, as their claims name their owner: its scenery file is its own.
constexpr OutputClaims::Owner kDialogueOwner = 0;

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
constexpr std::string_view kStartPrompt = "? ";
constexpr std::string_view kStopPrompt = "Stop Decoding at (\?\?\?\?\?)  ? ";
constexpr std::string_view kRedo = "Redo from start";

constexpr std::string_view kNotFound = " *** File name not found ***";
constexpr std::string_view kInputPastEnd = "Input past end";
constexpr std::string_view kCutByTheEnd =
    "The file ends within the last record; its missing bytes are listed as 00";

struct SceneryType {
  SceneryKind kind;
  std::string_view head;
  std::string_view pattern;    // the extension the directory listing shows
  std::string_view extension;  // appended to the typed name
};
constexpr SceneryType kScn{SceneryKind::Scn, kScnHead, ".scn", ".SCN"};
constexpr SceneryType kSc1{SceneryKind::Sc1, kSc1Head, ".sc1", ".SC1"};

// The progress line before every record.
class ProgressLines : public RecordObserver {
 public:
  explicit ProgressLines(TextChannel& screen) : screen_(screen) {}
  void RecordStarts(const DecodeContext& ctx) override { WriteProgressLine(screen_, ctx.position); }

 private:
  TextChannel& screen_;
};

class Dialogue {
 public:
  Dialogue(Console& console, FileSystem& file_system, Clock& clock, RecordObserver* observer,
           std::size_t read_block_size)
      : console_(console),
        file_system_(file_system),
        screen_(console, Console::kWidth, TextChannel::kConsoleLineEnd),
        job_(file_system, clock, screen_, observer, read_block_size) {}

  // The whole run; every early end that is not a normal one throws RunFailure.
  void Execute();
  // Ends the run normally: the output files get everything written and are closed.
  void Finish();
  // After a failure: keeps what was written as far as that can still be done.
  void KeepOutputsAfterFailure() { job_.KeepOutputsAfterFailure(); }
  // Shows a message on a line of its own, and on standard error too when the console is no
  // terminal or has failed.
  void ShowMessage(std::string_view message);

 private:
  void Line(std::string_view text);
  // How names reach the screen, for the directory listing's columns (the console shows every
  // byte by the terminal rule).
  ShownBytes ScreenShows() const {
    return ShownBytesFor(console_.OutputIsTerminal(), console_.TerminalCharacterSet());
  }
  std::string Answer();
  double NumberAnswer(std::string_view prompt);
  SceneryType AskType();

  Console& console_;
  FileSystem& file_system_;
  TextChannel screen_;
  DecodeJob job_;
};

// A line of its own: an open line is ended first.
void Dialogue::Line(std::string_view text) {
  if (screen_.column() != 0) screen_.EndLine();
  screen_.WriteText(text);
  screen_.EndLine();
}

std::string Dialogue::Answer() {
  screen_.Flush();
  std::string answer;
  if (!console_.ReadAnswer(answer)) throw RunFailure(std::string(kInputPastEnd));
  screen_.LineEndedOutside();  // the answer's line end is on screen
  return answer;
}

double Dialogue::NumberAnswer(std::string_view prompt) {
  for (;;) {
    screen_.WriteText(prompt);
    if (std::optional<double> value = ParseNumberAnswer(Answer())) return *value;
    Line(kRedo);
  }
}

SceneryType Dialogue::AskType() {
  screen_.WriteText(kTypePrompt);
  return AsciiUpper(TrimBlanks(Answer())) == kSc1Answer ? kSc1 : kScn;
}

void Dialogue::Execute() {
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
  ListDirectory(screen_, file_system_, type.pattern, ScreenShows());
  Line(std::string(kRuleLength, '-'));

  screen_.WriteText(kNamePrompt);
  DecodeRequest request;
  request.kind = type.kind;
  request.base_name = Answer();
  request.header_name = request.base_name;
  request.keep_created_listing = true;
  request.scenery_name = request.base_name + std::string(type.extension);
  if (job_.OpenScenery(request.scenery_name) != SceneryFound::Opened) {
    throw RunFailure(std::string(kNotFound));
  }

  screen_.EndLine();
  screen_.WriteText("Input File Length = ");
  screen_.WriteNumber(Number::whole(job_.length()));
  screen_.EndLine();
  screen_.WriteText("Decoded data will be written to - ");
  screen_.WriteText(AsciiUpper(request.base_name + ".cod"));
  screen_.EndLine();
  // The screen is standard output: a listing or map that leads there would mix with it. Standard
  // error, where a failure is shown too, may lead neither to the outputs nor to the scenery file.
  OutputClaims claims;
  claims.ClaimStandardOutput(file_system_.StandardOutputIdentity());
  claims.ClaimStandardError(file_system_.StandardErrorIdentity());
  claims.ClaimInput(job_.scenery_identity(), kDialogueOwner,
                    "the scenery file " + request.scenery_name);
  for (std::string_view extension : {".cod", ".map"}) {
    claims.ClaimOutput(file_system_, request.base_name + std::string(extension), kDialogueOwner);
  }
  RefuseStandardErrorOnItsFiles(claims, console_);
  job_.CreateOutputs(request, claims, kDialogueOwner);

  screen_.EndLine();
  screen_.WriteText(kStartText);
  request.start = NumberAnswer(kStartPrompt);
  request.stop = NumberAnswer(kStopPrompt);
  ProgressLines progress(screen_);
  job_.Decode(request, &progress);
}

void Dialogue::Finish() {
  job_.Finish();
  if (job_.cut_by_the_end()) Line(kCutByTheEnd);
  screen_.Flush();
}

void Dialogue::ShowMessage(std::string_view message) {
  try {
    Line(message);
    screen_.Flush();
    // The screen output may be going to a file: the user still sees why the run failed.
    if (!console_.OutputIsTerminal()) console_.WriteError(message);
  } catch (const RunFailure& console_failure) {
    console_.WriteError(message);
    if (message != console_failure.what()) console_.WriteError(console_failure.what());
  }
}

}  // namespace

int RunDialogue(Console& console, FileSystem& file_system, Clock& clock, RecordObserver* observer,
                std::size_t read_block_size) {
  Dialogue dialogue(console, file_system, clock, observer, read_block_size);
  try {
    dialogue.Execute();
    dialogue.Finish();
    return kStatusDone;
  } catch (...) {
    std::optional<std::string> message = RunFailureMessage(std::current_exception());
    dialogue.KeepOutputsAfterFailure();
    if (!message) throw;  // an internal error, for main to report
    dialogue.ShowMessage(*message);
    return kStatusRunFailure;
  }
}

}  // namespace terravex
