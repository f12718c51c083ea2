// Tasks run on several threads, their results shown in the order of the tasks: the engine of a
// batch decoded N files at a time whose summary lines still come in the order of the FILEs.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

namespace terravex {

struct OrderedJobs {
  // Runs on a worker thread; what it throws is kept for its turn to be shown.
  std::function<void(std::size_t task)> run;
  // Runs on the calling thread, once per task in order, as soon as that task and every task
  // before it have ended.
  std::function<void(std::size_t task)> show;
  // Runs on the calling thread while it waits for the next task to end, at most every
  // `idle_interval` (a progress bar's redraw); may be empty.
  std::function<void()> idle;
  std::chrono::milliseconds idle_interval{100};
};

// The opening of the RunFailure thrown when a worker thread cannot be started (before any task
// has run); the system's reason follows.
inline constexpr std::string_view kThreadStartFailure = "Cannot start a thread for the batch: ";

// Runs tasks 0 to count - 1 on `threads` workers (at least one), shown in order. After a throw no
// task starts: those before the first failed one are shown, the workers joined and the exception
// thrown again. An exception of `show` or `idle` joins the workers and goes on.
void RunOrderedJobs(std::size_t count, int threads, const OrderedJobs& jobs);

}  // namespace terravex
