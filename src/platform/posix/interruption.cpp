#include "platform/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace terravex {
namespace {

// The stop signal received, 0 for none; lock-free, so the handler may set it.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct CaughtSignal {
  int number;
  StopCause cause;
};
constexpr CaughtSignal kStopSignals[] = {
    {SIGINT, StopCause::Interrupt},
    {SIGTERM, StopCause::Terminate},
    {SIGHUP, StopCause::HangUp},
};

// A shell reports a program ended by a signal as 128 plus its number.
constexpr int kSignalStatusBase = 128;

extern "C" void MarkStop(int number) {
  g_stop_signal.store(number, std::memory_order_relaxed);
}

int SignalOf(StopCause cause) {
  if (cause == StopCause::ClosedPipe) return SIGPIPE;
  for (const CaughtSignal& caught : kStopSignals) {
    if (caught.cause == cause) return caught.number;
  }
  return SIGTERM;
}

}  // namespace

void CatchStopSignals() {
  static const bool caught = [] {
    struct sigaction action {};
    action.sa_handler = MarkStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a full pipe returns, so the run can stop.
    action.sa_flags = 0;
    for (const CaughtSignal& signal : kStopSignals) ::sigaction(signal.number, &action, nullptr);
    return true;
  }();
  (void)caught;
}

void StopIfAsked() {
  int number = g_stop_signal.load(std::memory_order_relaxed);
  if (number == 0) return;
  for (const CaughtSignal& caught : kStopSignals) {
    if (caught.number == number) throw Interruption(caught.cause);
  }
}

void EndBy(StopCause cause) {
  int number = SignalOf(cause);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(number);
  ::_exit(kSignalStatusBase + number);  // not reached: the default action ends the process
}

}  // namespace terravex
