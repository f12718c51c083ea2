#include "app/console/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace terravex {
namespace {

constexpr std::int64_t kRedrawNanoseconds = 100'000'000;  // ten redraws a second at most
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int kBarCells = 20;
constexpr char kDoneCell = '#';
constexpr char kToDoCell = '.';
constexpr std::string_view kCutMark = "...";
// The name, " [", the bar, "] ", "100%", two blanks and the widest rate ("999.9 MB/s").
constexpr int kFixedColumns = 2 + kBarCells + 2 + 4 + 2 + 10;

constexpr double kUnitStep = 1000;
constexpr std::string_view kRateUnits[] = {"B/s", "kB/s", "MB/s", "GB/s"};

std::string RateText(double bytes_per_second) {
  std::size_t unit = 0;
  while (bytes_per_second >= kUnitStep && unit + 1 < std::size(kRateUnits)) {
    bytes_per_second /= kUnitStep;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes_per_second,
                std::string(kRateUnits[unit]).c_str());
  return text;
}

// The last `room` bytes of a name, marked as cut, starting at a whole UTF-8 character.
std::string FittedName(const std::string& name, int room) {
  if (static_cast<int>(name.size()) <= room) return name;
  if (room <= static_cast<int>(kCutMark.size())) return std::string();
  std::size_t from = name.size() - static_cast<std::size_t>(room) + kCutMark.size();
  while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;
  return std::string(kCutMark) + name.substr(from);
}

// The line of a bar: the name fitted to the terminal, the bar and the per cent of the fraction
// done, and the rate of `bytes` over `elapsed` nanoseconds, in at most `width` - 1 columns.
std::string BarLine(const std::string& name, double done, double bytes, std::int64_t elapsed,
                    int width) {
  done = std::clamp(done, 0.0, 1.0);
  int percent = static_cast<int>(done * 100);
  int cells = static_cast<int>(done * kBarCells);
  std::string text = FittedName(name, width - 1 - kFixedColumns);
  if (!text.empty()) text += ' ';
  text += '[';
  text.append(static_cast<std::size_t>(cells), kDoneCell);
  text.append(static_cast<std::size_t>(kBarCells - cells), kToDoCell);
  text += "] ";
  char percent_text[8];
  std::snprintf(percent_text, sizeof percent_text, "%3d%%", percent);
  text += percent_text;
  if (elapsed > 0) {
    text += "  ";
    text += RateText(bytes * kNanosecondsPerSecond / static_cast<double>(elapsed));
  }
  // On a terminal too narrow even for the bar, the name is gone already and the rest is cut, so
  // that the line never wraps (a redraw returns to the start of the last line only).
  auto columns = static_cast<std::size_t>(std::max(width - 1, 1));
  if (text.size() > columns) text.resize(columns);
  return text;
}

}  // namespace

ProgressBar::ProgressBar(Console& console, Clock& clock, std::string name, std::int64_t length,
                         double start)
    : console_(console),
      clock_(clock),
      name_(std::move(name)),
      length_(length),
      start_(start),
      width_(console.ErrorWidth()),
      started_(clock.SteadyNanoseconds()),
      drawn_at_(started_) {
  Draw(start, started_);
}

ProgressBar::~ProgressBar() {
  Clear();
}

void ProgressBar::Clear() {
  if (!shown_) return;
  shown_ = false;
  console_.ClearStatusLine();
}

void ProgressBar::RedrawIfDue(double position) {
  std::int64_t now = clock_.SteadyNanoseconds();
  if (now - drawn_at_ >= kRedrawNanoseconds) Draw(position, now);
}

void ProgressBar::Draw(double position, std::int64_t now) {
  drawn_at_ = now;
  shown_ = true;
  console_.DrawStatusLine(Text(position, now - started_, width_));
}

std::string ProgressBar::Text(double position, std::int64_t elapsed, int width) const {
  // The bytes before the record at `position` are done.
  double done = (position - 1) / static_cast<double>(length_);
  return BarLine(name_, done, std::max(0.0, position - start_), elapsed, width);
}

BatchProgressBar::BatchProgressBar(Console& console, Clock& clock, std::int64_t bytes)
    : console_(console),
      clock_(clock),
      bytes_(bytes),
      width_(console.ErrorWidth()),
      started_(clock.SteadyNanoseconds()) {}

BatchProgressBar::~BatchProgressBar() {
  Clear();
}

void BatchProgressBar::Show(const BatchProgress& progress) {
  shown_ = true;
  std::int64_t elapsed = clock_.SteadyNanoseconds() - started_;
  console_.DrawStatusLine(Text(progress, elapsed, width_));
}

void BatchProgressBar::Clear() {
  if (!shown_) return;
  shown_ = false;
  console_.ClearStatusLine();
}

std::string BatchProgressBar::Text(const BatchProgress& progress, std::int64_t elapsed,
                                   int width) const {
  std::string label =
      std::to_string(progress.files_done) + "/" + std::to_string(progress.files) + " files";
  double done = bytes_ > 0 ? static_cast<double>(progress.bytes_done) / static_cast<double>(bytes_)
                           : static_cast<double>(progress.files_done) /
                                 static_cast<double>(std::max<std::size_t>(progress.files, 1));
  return BarLine(label, done, static_cast<double>(progress.bytes_decoded), elapsed, width);
}

}  // namespace terravex
