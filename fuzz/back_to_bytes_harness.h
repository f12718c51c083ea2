// The fuzzers of the readers that go back to the bytes: --patch's listing reader and --rebuild's
// JSON reader, each fed a scenery file and a text made from it, edited line by line. The rules
// (doc/fuzzing.md): a fault is a RunFailure that names the text or the scenery file, and a
// result holds exactly what the text says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terravex::fuzz {

// A scenery file and a text (a listing or its JSON Lines): the kind byte ('1' for SC1), three
// bytes of the scenery's length (most significant first), the scenery, then the text.
struct BackCase {
  bool sc1 = false;
  std::string scenery;
  std::string text;
};

BackCase ReadBackCase(std::string_view bytes);
std::string WriteBackCase(const BackCase& back_case);

// The listing (text form) or the JSON Lines of a whole decode of the case's scenery.
std::string ListingOf(const BackCase& back_case, bool json_lines);

// The rules a --patch of the case's scenery with its text broke; empty when all held.
std::vector<std::string> PatchFaults(const BackCase& back_case);
// The rules a --rebuild of the case's text over a copy of its scenery broke.
std::vector<std::string> RebuildFaults(const BackCase& back_case);

// A line-level edit of the case's text, as a user or an editor would make it: a line deleted,
// doubled or swapped, a hexadecimal digit changed, trailing blanks or a CR removed or added, a
// final line end added or removed. Returns the new size of the case in `data`.
std::size_t MutateBackCase(std::uint8_t* data, std::size_t size, std::size_t max_size,
                           unsigned seed);

}  // namespace terravex::fuzz
