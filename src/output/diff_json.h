// The comparison of two files for programs, as JSON Lines (doc/diff.md, doc/diff.schema.json):
// an object naming both files, one object per record removed, added, changed or moved (each
// record as the records' JSON Lines write it), then the counts.
#pragma once

#include <string_view>
#include <vector>

#include "output/diff_report.h"
#include "output/scenery_diff.h"
#include "records/decode_context.h"
#include "text/byte_sink.h"

namespace terravex {

// The version of the objects' shape (doc/diff.schema.json).
constexpr int kDiffSchemaVersion = 1;

struct DiffFileKinds {
  SceneryKind old_kind;
  SceneryKind new_kind;
  std::string_view tool;  // "terravex 1.0"
};

void WriteDiffJsonLines(const DiffFiles& files, const DiffFileKinds& kinds,
                        const std::vector<DiffEntry>& entries, ByteSink& out);

}  // namespace terravex
