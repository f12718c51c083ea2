// The dialogue: the tool run with no arguments. It asks for the scenery type, the file name and
// the range of positions, shows the directory listing and a progress line per record, and
// decodes the file through a decode job.
#pragma once

#include "app/decode_job.h"
#include "platform/platform.h"

namespace terravex {

// Runs the dialogue: status 0 for a normal end (a start of 0 or below too), 1 for a run failure,
// whose listing keeps what was written (run_outcome.h); other exceptions are let through. The
// observer and the read block size are the fuzzer's (see DecodeJob).
int RunDialogue(Console& console, FileSystem& file_system, Clock& clock,
                RecordObserver* observer = nullptr,
                std::size_t read_block_size = SceneryReader::kBlockSize);

}  // namespace terravex
