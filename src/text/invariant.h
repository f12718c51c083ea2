// A condition the code relies on and that no input can break, only a fault of the code itself:
// checked in the sanitizer, fuzzing and debug builds, where a broken one stops the program with
// its place; left out of the others, which pay nothing for it.
#pragma once

#if defined(TERRAVEX_CHECKED) || !defined(NDEBUG)
#define TERRAVEX_INVARIANTS_CHECKED 1
#else
#define TERRAVEX_INVARIANTS_CHECKED 0
#endif

namespace terravex {

// Writes the broken condition and its place to standard error and aborts.
[[noreturn]] void InvariantBroken(const char* condition, const char* file, int line);

}  // namespace terravex

#if TERRAVEX_INVARIANTS_CHECKED
#define TERRAVEX_INVARIANT(condition) \
  ((condition) ? void(0) : ::terravex::InvariantBroken(#condition, __FILE__, __LINE__))
#else
#define TERRAVEX_INVARIANT(condition) void(0)
#endif
