// The outputs of one decode as one list, each of an output kind: the text listing, the records
// as JSON Lines, the map file's header, the SVG map, the viewer page and the summary by type.
// Each kind that writes a file opens it in the job's output set, which claims, holds, commits
// or withdraws it; the job calls every output at each step of the decode, in the order they
// were made. A new output format is one new kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/decode_job.h"
#include "output/output_set.h"
#include "output/record_summary.h"
#include "platform/random_access_file.h"
#include "records/decode_context.h"
#include "text/text_channel.h"

namespace terravex {

// What the outputs' headers are made of: the request, one reading of the clock, the scenery file.
struct DecodeHead {
  const DecodeRequest& request;
  std::string_view date;
  std::string_view time;
  std::int64_t length;
  RandomAccessFile& scenery;  // read again for its SHA-256 by the JSON Lines
};

class DecodeOutput {
 public:
  virtual ~DecodeOutput() = default;
  // The output set is emptied: the job begins to write, even when it then ends at once.
  virtual void Begin() {}
  // Writes the output's header, before the first record.
  virtual void WriteHead(const DecodeHead& /*head*/) {}
  // Joins the walk, as the sink of the records' fields or of the places they describe.
  virtual void Join(DecodeContext& /*ctx*/) {}
  // The walk has ended after `records`: done, or failed with `message`.
  virtual void End(bool /*done*/, std::string_view /*message*/, std::int64_t /*records*/) {}
  // The channel the records' text is written to, for the output that keeps it; null for others.
  virtual TextChannel* records_text() { return nullptr; }
  // The bytes of the listing that have reached its file, for the output that is the listing.
  virtual std::optional<std::int64_t> listing_bytes() const { return std::nullopt; }
  // The records met by type, for an output that counts them.
  virtual const RecordSummary* summary() const { return nullptr; }
};

// The outputs `request` asks for, each opened in `files` (none emptied yet), in the order they
// are written and committed.
std::vector<std::unique_ptr<DecodeOutput>> OpenDecodeOutputs(const DecodeRequest& request,
                                                             std::int64_t length, OutputSet& files);

}  // namespace terravex
