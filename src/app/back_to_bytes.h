// The command line's way back from a decode's output to the bytes: --rebuild from the JSON Lines,
// --patch from an edited text listing. The result is written under a temporary name beside OUT
// and takes OUT's place only when complete; "-" as OUT is standard output.
#pragma once

#include "app/command_line.h"
#include "platform/platform.h"

namespace terravex {

// Runs --rebuild (files: RECORDS OUT) or --patch (files: ORIGINAL LISTING OUT) and gives the exit
// status: 0 when OUT was written, 1 when it was not (with the reason on standard error).
int RunBackToBytes(const BatchOptions& options, Console& console, FileSystem& file_system);

}  // namespace terravex
