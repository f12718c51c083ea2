#include "run/parallel_records.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "run/progress_line.h"
#include "run/record_framing.h"

namespace terravex {
namespace {

// The skim and the writer have a thread each; more workers than this gain nothing, since the
// skim then sets the pace.
constexpr int kThreadsBesideWorkers = 2;
constexpr int kMostWorkers = 6;
// Segments formatted or waiting to be written beside the ones being formatted: enough for the
// workers to run ahead of the writer, few enough to keep memory flat.
constexpr int kSpareSegments = 2;
constexpr std::int64_t kLeastWorkerBlock = 4096;

class DiscardSink : public ByteSink {
 public:
  void Write(const char*, std::size_t) override {}
};

// Appends to the text of the segment being written.
class SegmentSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { target->append(data, size); }
  std::string* target = nullptr;
};

// The run's state at a segment's first record, with the columns its two channels are at.
struct RecordStart {
  DecodeState state;
  int listing_column = 0;
  int console_column = 0;
};

struct Segment {
  enum class Phase : std::uint8_t { Free, Ready, Taken, Formatted };
  Phase phase = Phase::Free;
  RecordStart start;
  std::int64_t records = 0;
  bool last = false;
  // What ended the skim in this segment; it ends the run after the segment is written, unless
  // the segment's own decode already failed.
  std::exception_ptr skim_failure;

  // Written by the worker: the segment's text for each channel and the columns they end at.
  std::string listing;
  std::string console;
  int listing_column_after = 0;
  int console_column_after = 0;
  std::exception_ptr failure;
};

class ParallelLoop {
 public:
  ParallelLoop(DecodeContext& run, RandomAccessFile& scenery, const ParallelSettings& settings)
      : run_(run),
        scenery_(scenery),
        settings_(settings),
        segments_(static_cast<std::size_t>(settings.workers + kSpareSegments)) {}
  ParallelLoop(const ParallelLoop&) = delete;
  ParallelLoop& operator=(const ParallelLoop&) = delete;
  ~ParallelLoop() { StopAndJoin(); }

  bool Run(std::int64_t known_length, const TurnObserver& observe_turn);

 private:
  bool StartThreads();
  void StopAndJoin();
  void Skim(std::int64_t known_length, const TurnObserver& observe_turn);
  bool Publish(const RecordStart& start, std::int64_t records, bool last,
               std::exception_ptr skim_failure);
  void Work();
  void Format(Segment& segment, DecodeContext& ctx, SegmentSink& listing_sink,
              SegmentSink& console_sink);
  void WriteInOrder();
  void Fail(std::exception_ptr failure);
  void NotifyAll();

  Segment& SegmentAt(std::int64_t index) {
    return segments_[static_cast<std::size_t>(index) % segments_.size()];
  }

  DecodeContext& run_;
  RandomAccessFile& scenery_;
  ParallelSettings settings_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  // Each waiting thread has its own signal, so that a change wakes only the threads it concerns.
  std::condition_variable published_signal_;  // workers: a segment to take, or the skim done
  std::condition_variable formatted_signal_;  // the writer: a segment formatted
  std::condition_variable written_signal_;    // the skim: a segment written; its end, finished
  std::vector<Segment> segments_;             // segment i is held in slot i modulo their number
  std::int64_t published_ = 0;                // segments the skim has handed on
  std::int64_t taken_ = 0;                    // segments a worker has taken
  bool skim_done_ = false;
  bool stopping_ = false;
  bool finished_ = false;       // the last segment is written
  std::exception_ptr failure_;  // the failure that ends the run, the first in listing order
};

bool ParallelLoop::StartThreads() {
  try {
    threads_.emplace_back(&ParallelLoop::WriteInOrder, this);
    for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back(&ParallelLoop::Work, this);
  } catch (const std::system_error&) {
    // A machine out of threads: with the writer and one worker the run still goes on.
    if (threads_.size() < 2) {
      StopAndJoin();
      return false;
    }
  }
  return true;
}

void ParallelLoop::StopAndJoin() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  NotifyAll();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

bool ParallelLoop::Run(std::int64_t known_length, const TurnObserver& observe_turn) {
  if (!StartThreads()) return false;
  Skim(known_length, observe_turn);
  {
    // The writer ends with the last segment or with a failure.
    std::unique_lock lock(mutex_);
    written_signal_.wait(lock, [&] { return finished_ || failure_ != nullptr; });
  }
  StopAndJoin();
  if (failure_) std::rethrow_exception(failure_);
  return true;
}

void ParallelLoop::Skim(std::int64_t known_length, const TurnObserver& observe_turn) {
  // The skim's channels are never seen: the listing's keeps the column exact (the framing
  // writes there), the console's is not written at all, since no progress line is.
  DiscardSink discard;
  TextChannel listing(discard, run_.listing.width(), run_.listing.line_end());
  listing.ContinueLineAt(run_.listing.column());
  TextChannel console(discard, run_.console.width(), run_.console.line_end());
  DecodeContext skim(run_.scenery, listing, console, run_.kind);
  skim.state() = run_.state();
  skim.skimming = true;

  RecordStart start{skim.state(), listing.column(), run_.console.column()};
  std::int64_t records = 0;
  double segment_end = skim.position + static_cast<double>(settings_.segment_bytes);
  try {
    for (;;) {
      double from = skim.position;
      ++records;
      DispatchRecord(skim);
      if (observe_turn) observe_turn(from, skim.position);
      if (RecordLoopEnds(skim, known_length)) {
        Publish(start, records, true, nullptr);
        return;
      }
      if (skim.position >= segment_end) {
        if (!Publish(start, records, false, nullptr)) return;
        // Every progress line ends its line, so each later segment starts the console's line.
        start = {skim.state(), listing.column(), 0};
        records = 0;
        segment_end = skim.position + static_cast<double>(settings_.segment_bytes);
      }
    }
  } catch (...) {
    // The record that failed is the segment's last; its worker meets the same failure there.
    Publish(start, records, true, std::current_exception());
  }
}

bool ParallelLoop::Publish(const RecordStart& start, std::int64_t records, bool last,
                           std::exception_ptr skim_failure) {
  std::unique_lock lock(mutex_);
  Segment& segment = SegmentAt(published_);
  written_signal_.wait(lock, [&] { return stopping_ || segment.phase == Segment::Phase::Free; });
  if (stopping_) return false;
  segment.start = start;
  segment.records = records;
  segment.last = last;
  segment.skim_failure = std::move(skim_failure);
  segment.failure = nullptr;
  segment.phase = Segment::Phase::Ready;
  ++published_;
  skim_done_ = last;
  lock.unlock();
  if (last) {
    published_signal_.notify_all();
  } else {
    published_signal_.notify_one();
  }
  return true;
}

void ParallelLoop::Work() {
  // Blocks of about a segment's length: a segment then reads little beyond its own bytes.
  SceneryReader reader(scenery_, static_cast<std::size_t>(std::clamp<std::int64_t>(
                                     settings_.segment_bytes, kLeastWorkerBlock,
                                     static_cast<std::int64_t>(SceneryReader::kBlockSize))));
  SegmentSink listing_sink;
  SegmentSink console_sink;
  TextChannel listing(listing_sink, run_.listing.width(), run_.listing.line_end());
  TextChannel console(console_sink, run_.console.width(), run_.console.line_end());
  DecodeContext ctx(reader, listing, console, run_.kind);
  for (;;) {
    Segment* segment = nullptr;
    {
      std::unique_lock lock(mutex_);
      published_signal_.wait(lock, [&] { return stopping_ || skim_done_ || taken_ < published_; });
      if (stopping_ || taken_ == published_) return;
      segment = &SegmentAt(taken_++);
      segment->phase = Segment::Phase::Taken;
    }
    Format(*segment, ctx, listing_sink, console_sink);
    {
      std::lock_guard lock(mutex_);
      segment->phase = Segment::Phase::Formatted;
    }
    formatted_signal_.notify_one();
  }
}

void ParallelLoop::Format(Segment& segment, DecodeContext& ctx, SegmentSink& listing_sink,
                          SegmentSink& console_sink) {
  segment.listing.clear();
  segment.console.clear();
  listing_sink.target = &segment.listing;
  console_sink.target = &segment.console;
  ctx.state() = segment.start.state;
  ctx.listing.ContinueLineAt(segment.start.listing_column);
  ctx.console.ContinueLineAt(segment.start.console_column);
  try {
    for (std::int64_t r = 0; r < segment.records; ++r) {
      WriteProgressLine(ctx.console, ctx.position);
      DispatchRecord(ctx);
    }
  } catch (...) {
    segment.failure = std::current_exception();
  }
  // What was written before a failure stays, as it does on one thread.
  try {
    ctx.listing.Flush();
    ctx.console.Flush();
  } catch (...) {
    if (!segment.failure) segment.failure = std::current_exception();
  }
  segment.listing_column_after = ctx.listing.column();
  segment.console_column_after = ctx.console.column();
}

void ParallelLoop::WriteInOrder() {
  for (std::int64_t index = 0;; ++index) {
    Segment* segment = nullptr;
    {
      std::unique_lock lock(mutex_);
      formatted_signal_.wait(lock, [&] {
        return stopping_ ||
               (index < published_ && SegmentAt(index).phase == Segment::Phase::Formatted);
      });
      if (stopping_) return;
      segment = &SegmentAt(index);
    }
    try {
      run_.listing.WriteComposedLines(segment->listing, segment->listing_column_after);
      run_.console.WriteComposedLines(segment->console, segment->console_column_after);
    } catch (...) {
      Fail(std::current_exception());
      return;
    }
    std::exception_ptr failure = segment->failure ? segment->failure : segment->skim_failure;
    if (failure) {
      Fail(failure);
      return;
    }
    std::unique_lock lock(mutex_);
    if (segment->last) {
      finished_ = true;
    } else {
      segment->phase = Segment::Phase::Free;
    }
    lock.unlock();
    written_signal_.notify_one();
    if (finished_) return;
  }
}

void ParallelLoop::Fail(std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    stopping_ = true;
  }
  NotifyAll();
}

void ParallelLoop::NotifyAll() {
  published_signal_.notify_all();
  formatted_signal_.notify_all();
  written_signal_.notify_all();
}

}  // namespace

ParallelSettings MachineParallelSettings(int cores) {
  ParallelSettings settings;
  settings.workers = cores < kThreadsBesideWorkers
                         ? 0
                         : std::clamp(cores - kThreadsBesideWorkers, 1, kMostWorkers);
  return settings;
}

bool RecordLoopEnds(DecodeContext& ctx, std::int64_t& known_length) {
  if (ctx.position > ctx.stop_position) return true;
  if (ctx.position > static_cast<double>(known_length)) {
    // Asked again only here: the file may have grown since the length was last known.
    known_length = ctx.scenery.Length();
    if (ctx.position > static_cast<double>(known_length)) return true;
  }
  return false;
}

bool RunRecordsInParallel(DecodeContext& ctx, RandomAccessFile& scenery, std::int64_t known_length,
                          const TurnObserver& observe_turn, const ParallelSettings& settings) {
  if (settings.workers <= 0) return false;
  ParallelLoop loop(ctx, scenery, settings);
  return loop.Run(known_length, observe_turn);
}

}  // namespace terravex
