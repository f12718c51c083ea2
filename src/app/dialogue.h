// The dialogue: the tool run with no arguments. It asks for the scenery type, the file name and
// the range of positions, shows the directory listing and a progress line per record, and
// decodes the file through a decode job.
#pragma once

#include "app/decode_job.h"
#include "platform/platform.h"

namespace terravex {

// Runs the dialogue; returns the exit status: 0 for a run that ends normally (an early end at a
// start of 0 or below included), 1 for a run ended by a message (a missing file, no file of the
// type, a failed file or console operation, the end of the input, running out of memory). What
// was written to the listing stays. Any other exception is an internal error and is let through
// (see run_outcome.h). The observer of every record and the read block size are the fuzzer's
// (see DecodeJob).
int RunDialogue(Console& console, FileSystem& file_system, Clock& clock,
                RecordObserver* observer = nullptr,
                std::size_t read_block_size = SceneryReader::kBlockSize);

}  // namespace terravex
