#include "platform/interruption.h"

#include <windows.h>

#include <atomic>

namespace terravex {
namespace {

// Ctrl-C or Ctrl-Break was pressed; the console's handler runs on a thread of its own.
std::atomic<bool> g_stop_asked{false};

// The status of a program that Ctrl-C ended, as the system gives it.
constexpr UINT kInterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT
// A closed pipe ends the run as a failed one.
constexpr UINT kClosedPipeStatus = 1;

BOOL WINAPI MarkStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_stop_asked.store(true);
  return TRUE;
}

}  // namespace

void CatchStopSignals() {
  static const bool caught = ::SetConsoleCtrlHandler(MarkStop, TRUE) != 0;
  (void)caught;
}

void StopIfAsked() {
  if (g_stop_asked.load(std::memory_order_relaxed)) throw Interruption(StopCause::Interrupt);
}

void EndBy(StopCause cause) {
  ::ExitProcess(cause == StopCause::ClosedPipe ? kClosedPipeStatus : kInterruptedStatus);
}

}  // namespace terravex
