// The batch of the command line: each FILE decoded without asking, one after another, with a
// summary line or a failure message per file on standard error.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/decode_job.h"
#include "platform/platform.h"

namespace terravex {

// Decodes every file of the options; returns 0 when every file was decoded, 1 when any failed.
int RunBatch(const BatchOptions& options, Console& console, FileSystem& file_system, Clock& clock,
             RecordObserver* observer = nullptr);

// The request for one FILE: type from the options or the extension, base name (FILE less its
// extension, in the output folder if any), the start, and the stop given or else the file's length.
DecodeRequest BatchRequest(const BatchOptions& options, const std::string& file,
                           std::int64_t length);

// The usage error of two FILEs whose outputs would have the same name, naming both; none when
// every FILE has outputs of its own.
std::optional<std::string> SharedOutputError(const BatchOptions& options);

}  // namespace terravex
