// Tasks on several threads, shown in their own order whatever order they end in; a task that
// throws stops the rest and its exception reaches the caller.
#include "app/ordered_jobs.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace terravex {
namespace {

// Flags that tasks on other threads raise and wait for.
class Flags {
 public:
  explicit Flags(std::size_t count) : raised_(count, false) {}
  void Raise(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_[i] = true;
    changed_.notify_all();
  }
  void WaitFor(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return raised_[i]; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> raised_;
};

TEST(OrderedJobsTest, TasksEndingLastFirstAreShownInTheirOrderOnTheCallingThread) {
  constexpr std::size_t kCount = 5;
  Flags ended(kCount);
  std::mutex mutex;
  std::vector<std::size_t> end_order;
  std::vector<std::size_t> shown;
  const std::thread::id caller = std::this_thread::get_id();
  OrderedJobs jobs;
  jobs.run = [&](std::size_t task) {
    EXPECT_NE(std::this_thread::get_id(), caller);
    if (task + 1 < kCount) ended.WaitFor(task + 1);  // each task ends after the one behind it
    {
      std::lock_guard<std::mutex> lock(mutex);
      end_order.push_back(task);
    }
    ended.Raise(task);
  };
  jobs.show = [&](std::size_t task) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    shown.push_back(task);
  };
  RunOrderedJobs(kCount, static_cast<int>(kCount), jobs);
  EXPECT_EQ(end_order, (std::vector<std::size_t>{4, 3, 2, 1, 0}));
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(OrderedJobsTest, AThrowingTaskStopsTheRestAndItsExceptionReachesTheCaller) {
  std::vector<std::size_t> ran;
  std::vector<std::size_t> shown;
  OrderedJobs jobs;
  jobs.run = [&](std::size_t task) {
    ran.push_back(task);  // one worker: no lock needed
    if (task == 2) throw std::runtime_error("task 2");
  };
  jobs.show = [&](std::size_t task) { shown.push_back(task); };
  EXPECT_THROW(
      {
        try {
          RunOrderedJobs(6, 1, jobs);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "task 2");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1}));
}

TEST(OrderedJobsTest, TheCallerIsIdleWhileATaskRuns) {
  Flags idled(1);
  int idle_calls = 0;
  OrderedJobs jobs;
  jobs.idle_interval = std::chrono::milliseconds(1);
  jobs.idle = [&] {
    if (++idle_calls == 2) idled.Raise(0);
  };
  jobs.run = [&](std::size_t) { idled.WaitFor(0); };  // ends only once the caller was idle
  bool shown = false;
  jobs.show = [&](std::size_t) { shown = true; };
  RunOrderedJobs(1, 2, jobs);
  EXPECT_TRUE(shown);
  EXPECT_GE(idle_calls, 2);
}

TEST(OrderedJobsTest, NoTasksShowNothing) {
  OrderedJobs jobs;
  jobs.run = [](std::size_t) { ADD_FAILURE() << "no task to run"; };
  jobs.show = [](std::size_t) { ADD_FAILURE() << "no task to show"; };
  RunOrderedJobs(0, 4, jobs);
}

}  // namespace
}  // namespace terravex
