// The walks of a file for the comparison, over its bytes read whole into memory: the first keeps
// each span's position, bytes and the state before it (the SC1 header's items described whole);
// the second describes the records asked for, a run at a time, each run's walk started with the
// state the first walk saved where the run starts.
#pragma once

#include <string>
#include <vector>

#include "output/record_store.h"
#include "platform/random_access_file.h"
#include "records/decode_context.h"

namespace terravex {

// The file's bytes, read whole; RunFailure when it changes length while it is read.
std::string ReadWholeScenery(RandomAccessFile& file, const std::string& name);

// Walks the whole file as a decode does.
RecordStore FirstWalk(std::string file, SceneryKind kind);

// Describes every record whose `wanted` entry is true (one per record of the store).
void DescribeRecords(RecordStore& store, SceneryKind kind, const std::vector<bool>& wanted);

}  // namespace terravex
