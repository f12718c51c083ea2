/*
 * Reads a scenery file whole into memory and walks its bytes into a RecordStore, in two stages.
 * The first walk stores spans together with the decode state before each record and describes only
 * the opening; the second starts from that saved state, so chosen records are described without
 * decoding what precedes them. FirstWalk must therefore have filled the store before
 * DescribeRecords reads it.
 */
#include "output/compared_walk.h"

#include <algorithm>

#include "platform/bytes_in_memory.h"
#include "platform/run_failure.h"
#include "records/listing_opening.h"
#include "records/record_walk.h"
#include "records/scenery_reader.h"
#include "text/byte_sink.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

// The file is read in blocks of this size.
constexpr std::size_t kReadBlock = 1 << 20;
// The second walk reads short runs here and there: small blocks.
constexpr std::size_t kDescribeBlock = 4096;

// A walk's context over the bytes, its texts made and dropped.
struct Walk {
  Walk(std::string_view bytes, SceneryKind kind, std::size_t block)
      : file(bytes),
        reader(file, file.Size(), block),
        listing(discard, kListingWidth, TextChannel::kFileLineEnd),
        console(discard, kListingWidth, TextChannel::kConsoleLineEnd),
        ctx(reader, listing, kind) {}
  // The order of these members matters, since C++ builds them as declared: the reader is made from
  // the file, the channels from the sink, and the context from the reader and the listing.
  BytesInMemory file;
  SceneryReader reader;
  DiscardSink discard;
  TextChannel listing;
  TextChannel console;
  DecodeContext ctx;
};

// Keeps each record's span and the state its decode starts from.
class Keeper : public RecordObserver {
 public:
  explicit Keeper(RecordStore& store) : store_(store) {}
  void RecordStarts(const DecodeContext& ctx) override {
    // Copied before the decode, since the context may have moved on by the time RecordEnds adds
    // the span.
    state_ = {ctx.current_point, ctx.description_column};
  }
  void RecordEnds(const DecodeContext&, double from, RecordOutcome outcome) override {
    store_.AddSpan(SpanKind::Record, from, outcome.length, state_);
  }

 private:
  RecordStore& store_;
  WalkState state_{};
};

}  // namespace

std::string ReadWholeScenery(RandomAccessFile& file, const std::string& name) {
  const std::int64_t length = file.Size();
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(length));
  // A read may give fewer bytes than asked for; the loop goes on from where it ended until the
  // length taken at the start is filled.
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t read = file.ReadAt(static_cast<std::int64_t>(at), bytes.data() + at,
                                   std::min(kReadBlock, bytes.size() - at));
    if (read == 0) {
      throw RunFailure(name + ": the file shrank to " + std::to_string(at) +
                       " bytes while it was read");
    }
    at += read;
  }
  return bytes;
}

RecordStore FirstWalk(std::string file, SceneryKind kind) {
  RecordStore store(std::move(file));
  if (store.file_length() == 0) return store;
  Walk walk(store.bytes(), kind, SceneryReader::kBlockSize);
  DecodeContext& ctx = walk.ctx;
  ctx.position = 1;
  ctx.stop_position = static_cast<double>(store.file_length());
  // The SC1 header's items are kept whole, as they come.
  RecordStore::Describer header(store, 0, true);
  ctx.fields = &header;
  WriteRecordsOpening(ctx, walk.listing, walk.console);
  // With no describer set, the record walk keeps only spans and states.
  ctx.fields = nullptr;
  if (ctx.scenery.PassedTheEnd(ctx.position)) return store;
  Keeper keeper(store);
  WalkRecords(ctx, {&keeper});
  return store;
}

void DescribeRecords(RecordStore& store, SceneryKind kind, const std::vector<bool>& wanted) {
  Walk walk(store.bytes(), kind, kDescribeBlock);
  DecodeContext& ctx = walk.ctx;
  for (std::size_t i = 0; i < store.size();) {
    if (!wanted[i] || store.described(i)) {
      ++i;
      continue;
    }
    // Neighbouring wanted records share one walk: with 4, 5, 6 and 9 wanted, the runs are 4 to 6
    // and 9 alone. A record already described ends a run.
    std::size_t last = i;
    while (last + 1 < store.size() && wanted[last + 1] && !store.described(last + 1)) ++last;
    const WalkState state = store.state(i);
    ctx.position = store.record(i).position;
    // The stop is where the run's last record starts, not where it ends.
    ctx.stop_position = store.record(last).position;
    ctx.current_point = state.current_point;
    ctx.description_column = state.description_column;
    ctx.previous_record_listed = true;
    RecordStore::Describer describer(store, i);
    ctx.fields = &describer;
    WalkRecords(ctx);
    i = last + 1;
  }
}

}  // namespace terravex
