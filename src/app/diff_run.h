// The command line's comparison of two scenery files, `terravex --diff OLD NEW`: both walked the
// way a decode walks them, their records compared, the report written to standard output; and
// the lines of one file's records that git's textconv compares, `terravex --textconv FILE`.
#pragma once

#include "app/command_line.h"
#include "platform/platform.h"

namespace terravex {

// The statuses of a comparison, as diff and cmp give them.
constexpr int kStatusSame = 0;
constexpr int kStatusDiffer = 1;
constexpr int kStatusTrouble = 2;

// Compares options.files[0] (old) with options.files[1] (new) and gives the status; a failure's
// message goes to standard error.
int RunDiff(const BatchOptions& options, Console& console, FileSystem& file_system);

// Writes each record of options.files[0] as its lines without position and without a header
// (--textconv, for git diff); 0 when written, 1 when not (the reason on standard error).
int RunRecordLines(const BatchOptions& options, Console& console, FileSystem& file_system);

}  // namespace terravex
