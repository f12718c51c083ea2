// A run ended from outside rather than by a failure of its own: a signal that asks it to stop,
// or the reader of standard output gone. The run keeps what it wrote, shows no message and ends
// the way the system ends any program for that cause (by the signal itself on POSIX systems).
#pragma once

#include <exception>

namespace terravex {

enum class StopCause {
  Interrupt,   // SIGINT, Ctrl-C
  Terminate,   // SIGTERM
  HangUp,      // SIGHUP
  ClosedPipe,  // standard output's reader has gone
};

class Interruption : public std::exception {
 public:
  explicit Interruption(StopCause cause) : cause_(cause) {}
  StopCause cause() const { return cause_; }
  const char* what() const noexcept override { return "the run was stopped"; }

 private:
  StopCause cause_;
};

// From now on a stop signal (Ctrl-C on Windows) only marks the run, so that the decode ends at
// its next record with complete outputs (before, it ends the process at once). Idempotent.
void CatchStopSignals();

// Throws Interruption when a stop signal has marked the run.
void StopIfAsked();

// Ends the process as the system ends a program for the cause.
[[noreturn]] void EndBy(StopCause cause);

}  // namespace terravex
