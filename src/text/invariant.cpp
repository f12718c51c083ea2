/*
 * Prints before it aborts, because abort runs no destructors or exit handlers.
 */
#include "text/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace terravex {

void InvariantBroken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken invariant: %s\n", file, line, condition);
  std::abort();
}

}  // namespace terravex
