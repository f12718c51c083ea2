// The decode run: the whole life of the tool. It asks for the scenery type, the file name and
// the range of positions, opens the scenery file and creates the listing and map files, writes
// their headers and decodes one record per turn until the stop position or the end of the file.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace terravex {

// Runs the dialogue, the headers and the record loop; returns the exit status: 0 for a run
// that ends normally (an early end at a start of 0 or below included), 1 for a run ended by a
// message (a missing file, no file of the type, a failed file or console operation, the end of
// the input). What was written to the listing stays.
//
// A turn observer, when given, sees every turn of the record loop from outside: the position
// the record was decoded from and the position the loop goes on from. The fuzzer uses it to
// check that every run ends and only moves forward.
using TurnObserver = std::function<void(double from, double to)>;
int DecodeRun(Console& console, FileSystem& file_system, Clock& clock,
              const TurnObserver& observe_turn = nullptr);

// The value of an answer to a position prompt, rounded to single precision: blanks around it
// are ignored, an empty answer is 0, otherwise an optional sign, digits with an optional point
// and an optional exponent (E, D, e or d, an optional sign and digits). Anything else, or a
// value beyond the range of single precision, is no number.
std::optional<float> ParseNumberAnswer(std::string_view answer);

}  // namespace terravex
