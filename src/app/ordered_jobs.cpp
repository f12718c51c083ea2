#include "app/ordered_jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/run_failure.h"

namespace terravex {
namespace {

enum class TaskState : std::uint8_t { Waiting, Running, Ended, LeftOut };

// The state the workers and the showing thread share; every field but next_ under mutex_.
class Schedule {
 public:
  Schedule(std::size_t count, const OrderedJobs& jobs)
      : jobs_(jobs), states_(count, TaskState::Waiting), thrown_(count) {}

  // A worker's loop: the next task not yet taken, until none is left or the schedule stops.
  // No task is taken before every worker has started (see Open).
  void Work() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return opened_; });
    }
    for (;;) {
      std::size_t task = next_.fetch_add(1);
      if (task >= states_.size()) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) {
          states_[task] = TaskState::LeftOut;
          changed_.notify_all();
          return;
        }
        states_[task] = TaskState::Running;
      }
      std::exception_ptr thrown;
      try {
        jobs_.run(task);
      } catch (...) {
        thrown = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex_);
      thrown_[task] = thrown;
      states_[task] = TaskState::Ended;
      if (thrown) stopped_ = true;  // no task starts after a failed one
      changed_.notify_all();
    }
  }

  // Waits until the task has ended, or is sure never to run; true when it ran.
  bool WaitFor(std::size_t task) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      TaskState state = states_[task];
      if (state == TaskState::Ended) return true;
      if (state == TaskState::LeftOut) return false;
      if (stopped_ && state == TaskState::Waiting) return false;
      if (!jobs_.idle) {
        changed_.wait(lock);
      } else if (changed_.wait_for(lock, jobs_.idle_interval) == std::cv_status::timeout) {
        lock.unlock();
        jobs_.idle();
        lock.lock();
      }
    }
  }

  std::exception_ptr ThrownBy(std::size_t task) {
    std::lock_guard<std::mutex> lock(mutex_);
    return thrown_[task];
  }

  // A task left out was left out because one threw; the first such exception.
  std::exception_ptr FirstThrown() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::exception_ptr& thrown : thrown_) {
      if (thrown) return thrown;
    }
    return nullptr;
  }

  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    opened_ = true;  // a worker still waiting to begin sees the stop
    changed_.notify_all();
  }

  // Lets the workers take tasks.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_ = true;
    changed_.notify_all();
  }

 private:
  const OrderedJobs& jobs_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  bool opened_ = false;
  std::vector<TaskState> states_;
  std::vector<std::exception_ptr> thrown_;
};

// The worker threads, stopped and joined on every way out, an exception included. A thread the
// system cannot start ends the run before any task has begun, so nothing has been written.
class Workers {
 public:
  Workers(std::size_t count, Schedule& schedule) : schedule_(schedule) {
    try {
      for (std::size_t i = 0; i < count; ++i) {
        threads_.emplace_back([&schedule] { schedule.Work(); });
      }
    } catch (const std::system_error& error) {
      StopAndJoin();
      throw RunFailure(std::string(kThreadStartFailure) + error.code().message());
    }
    schedule_.Open();
  }
  ~Workers() { StopAndJoin(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

 private:
  void StopAndJoin() {
    schedule_.Stop();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  Schedule& schedule_;
  std::vector<std::thread> threads_;
};

}  // namespace

void RunOrderedJobs(std::size_t count, int threads, const OrderedJobs& jobs) {
  Schedule schedule(count, jobs);
  {
    Workers workers(std::min(count, static_cast<std::size_t>(std::max(threads, 1))), schedule);
    for (std::size_t task = 0; task < count; ++task) {
      if (!schedule.WaitFor(task)) break;
      if (schedule.ThrownBy(task)) break;
      jobs.show(task);
    }
  }
  if (std::exception_ptr thrown = schedule.FirstThrown()) std::rethrow_exception(thrown);
}

}  // namespace terravex
