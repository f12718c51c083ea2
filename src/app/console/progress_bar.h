// The progress bar of a command-line decode on a terminal's standard error: name, bar, per cent
// of the bytes and bytes per second, redrawn in place at most ten times a second and cleared when
// done. A batch decoding several files at once has one bar for all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "records/record_walk.h"

namespace terravex {

class ProgressBar : public RecordObserver {
 public:
  // Draws the bar at 0 per cent.
  ProgressBar(Console& console, Clock& clock, std::string name, std::int64_t length, double start);
  ~ProgressBar() override;
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // The clock is read only every few records, so the bar costs the decode nothing measurable.
  void RecordStarts(const DecodeContext& ctx) override {
    if (++turns_ < kTurnsPerLook) return;
    turns_ = 0;
    RedrawIfDue(ctx.position);
  }

  // Removes the bar from the terminal (also done when the bar goes away).
  void Clear();

  // The line for a position after `elapsed` nanoseconds, in at most `width` - 1 columns (the
  // last column would move the cursor to the next line on some terminals).
  std::string Text(double position, std::int64_t elapsed, int width) const;

 private:
  static constexpr int kTurnsPerLook = 256;

  void RedrawIfDue(double position);
  void Draw(double position, std::int64_t now);

  Console& console_;
  Clock& clock_;
  std::string name_;
  std::int64_t length_;
  double start_;
  int width_;
  std::int64_t started_;
  std::int64_t drawn_at_;
  int turns_ = 0;
  bool shown_ = false;
};

// How far a batch has come.
struct BatchProgress {
  std::size_t files_done = 0;
  std::size_t files = 0;
  std::int64_t bytes_done = 0;     // of all the files, the bytes before their current records
  std::int64_t bytes_decoded = 0;  // the same from each decode's start, for the rate
};

// The bar of a batch whose files are decoded several at once: the files done of all, and the
// per cent and rate of all their bytes. Its owner redraws it, at most ten times a second.
class BatchProgressBar {
 public:
  // `bytes`: the length of all the batch's files together.
  BatchProgressBar(Console& console, Clock& clock, std::int64_t bytes);
  ~BatchProgressBar();
  BatchProgressBar(const BatchProgressBar&) = delete;
  BatchProgressBar& operator=(const BatchProgressBar&) = delete;

  void Show(const BatchProgress& progress);
  void Clear();

  std::string Text(const BatchProgress& progress, std::int64_t elapsed, int width) const;

 private:
  Console& console_;
  Clock& clock_;
  std::int64_t bytes_;
  int width_;
  std::int64_t started_;
  bool shown_ = false;
};

}  // namespace terravex
