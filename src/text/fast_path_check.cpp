/*
 * Keeps one difference, guarded by a mutex, apart from the atomic flag that turns checking on.
 * Compare does not read that flag and leaves the test to its callers.
 */
#include "text/fast_path_check.h"

#include <mutex>

namespace terravex {
namespace {

std::mutex difference_mutex;
std::optional<std::string> first_difference;

}  // namespace

std::atomic<bool> FastPathCheck::on_{false};

void FastPathCheck::Start() {
  std::lock_guard<std::mutex> lock(difference_mutex);
  first_difference.reset();
  on_.store(true, std::memory_order_relaxed);
}

std::optional<std::string> FastPathCheck::Stop() {
  on_.store(false, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(difference_mutex);
  std::optional<std::string> difference = std::move(first_difference);
  // A moved-from optional still counts as full, so without this a second Stop would return a
  // leftover string.
  first_difference.reset();
  return difference;
}

void FastPathCheck::Compare(std::string_view writer, std::string_view fast,
                            std::string_view general) {
  // Equal texts return before the lock is taken.
  if (fast == general) return;
  std::lock_guard<std::mutex> lock(difference_mutex);
  if (first_difference) return;
  first_difference = std::string(writer) + " wrote \"" + std::string(fast) +
                     "\" where the general path writes \"" + std::string(general) + "\"";
}

}  // namespace terravex
