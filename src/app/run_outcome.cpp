/*
 * Sorts an exception by throwing it again and matching its type, once to find the message of a run
 * failure and once to word the report of an internal error.
 */
#include "app/run_outcome.h"

#include <new>
#include <stdexcept>

#include "platform/run_failure.h"
#include "text/text_failure.h"

namespace terravex {

std::optional<std::string> RunFailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const RunFailure& run_failure) {
    return run_failure.what();
  } catch (const TextFailure& text_failure) {
    return text_failure.what();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return std::nullopt;
  }
}

std::string InternalErrorLine(std::exception_ptr failure) {
  std::string line = "terravex: internal error";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    // An exception of another type carries no text, so its line ends after the fixed words.
    line += ": ";
    line += error.what();
  } catch (...) {
  }
  return line + "\n";
}

}  // namespace terravex
