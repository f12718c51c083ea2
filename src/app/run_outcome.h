// What ends a run early, told by its exception: a run failure (a RunFailure, a number the text
// engine cannot write, running out of memory) ends it with its message and status 1; any other
// is an internal error, let through to main, which reports it with status 3.
#pragma once

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/interruption.h"

namespace terravex {

constexpr int kStatusDone = 0;
constexpr int kStatusRunFailure = 1;
constexpr int kStatusInternalError = 3;
// The command line's arguments could not be read as options and files.
constexpr int kStatusUsageError = 2;

constexpr const char* kOutOfMemory = "Out of memory";

// The message of a run failure, or nothing for an internal error.
std::optional<std::string> RunFailureMessage(std::exception_ptr failure);

// The line that reports an internal error: "terravex: internal error: <what>".
std::string InternalErrorLine(std::exception_ptr failure);

// Runs the tool's body and gives its status: an escaping run failure (a summary written to a
// full standard output, say) is shown as "terravex: <message>" with status 1, any other
// exception is an internal error on standard error (status 3); a run stopped from outside ends
// quietly, as the system ends it.
template <typename Body>
int ReportingInternalErrors(Body&& body) {
  try {
    return body();
  } catch (const Interruption& interruption) {
    EndBy(interruption.cause());
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    if (std::optional<std::string> message = RunFailureMessage(failure)) {
      std::fputs(("terravex: " + *message + "\n").c_str(), stderr);
      return kStatusRunFailure;
    }
    std::fputs(InternalErrorLine(failure).c_str(), stderr);
    return kStatusInternalError;
  }
}

// Runs a mode's body and gives its status: a run failure's message goes to standard error as
// "terravex: <message>" and gives failure_status; an internal error is let through to main.
template <typename Body>
int ReportingRunFailures(Console& console, int failure_status, Body&& body) {
  try {
    return body();
  } catch (...) {
    std::optional<std::string> message = RunFailureMessage(std::current_exception());
    if (!message) throw;
    console.WriteError("terravex: " + *message);
    return failure_status;
  }
}

}  // namespace terravex
