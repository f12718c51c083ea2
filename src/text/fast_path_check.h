// The check of the listing's fast writers: while it is on, each fast writer also runs the
// general path it stands for and compares the two texts; the first difference is kept for the
// caller, which decodes whole files so (the suite and the fuzzer). Off, it costs one load.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace terravex {

class FastPathCheck {
 public:
  // Turns the check on, with no difference kept.
  static void Start();
  // Turns it off; the first difference seen while it was on, if any.
  static std::optional<std::string> Stop();
  static bool on() { return on_.load(std::memory_order_relaxed); }
  // Keeps the first difference of a fast writer's text from its general path's.
  static void Compare(std::string_view writer, std::string_view fast, std::string_view general);

 private:
  static std::atomic<bool> on_;
};

}  // namespace terravex
