/*
 * Turns the listing's byte stream into packed chunks of lines. Write passes bytes to Take, which
 * cuts them into lines; EndLine adds each to the open chunk with the records that start on it, and
 * CloseChunk packs the chunk and sends it to the sink. Between AwaitRecord and AddRecord the bytes
 * are held back, and Finish has to come last to send the partly filled chunk.
 */
#include "output/listing_chunks.h"

#include <cstring>
#include <stdexcept>

#include "records/record_framing.h"

namespace terravex {

ListingChunks::ListingChunks(ChunkSink& sink) : sink_(sink) {
  records_.BeginArray();
  texts_.BeginArray();
}

ListingChunks::~ListingChunks() = default;

void ListingChunks::Write(const char* data, std::size_t size) {
  if (awaiting_) {
    waiting_.append(data, size);
    return;
  }
  Take(data, size);
}

void ListingChunks::TakeWaiting() {
  awaiting_ = false;
  if (waiting_.empty()) return;
  Take(waiting_.data(), waiting_.size());
  waiting_.clear();
}

void ListingChunks::Take(const char* data, std::size_t size) {
  while (size > 0) {
    const void* end = std::memchr(data, '\n', size);
    std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - data) : size;
    line_.append(data, length);
    received_ += length;
    if (!end) return;
    ++received_;
    // A line ends in CR LF; a CR elsewhere is part of its line.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    EndLine();
    data += length + 1;
    size -= length + 1;
  }
}

void ListingChunks::AddRecord(double position, std::uint64_t offset) {
  // Queued before the held bytes are taken: in the other order, the record's first line could end
  // without finding it.
  pending_.push_back({position, offset});
  TakeWaiting();
}

void ListingChunks::EndLine() {
  // The records whose text starts on this line: before the byte after its line end.
  while (!pending_.empty() && pending_.front().offset < received_) {
    if (!open_.has_records) {
      open_.has_records = true;
      open_.first_position = pending_.front().position;
    }
    records_.BeginArray();
    // The line's index in its chunk, from 0: a record on the listing's 401st line is stored with 0
    // in the chunk whose first_line is 400.
    records_.Integer(open_.lines);
    records_.Value(PositionNumber(pending_.front().position));
    records_.EndArray();
    pending_.pop_front();
  }
  texts_.Cp437String(line_);
  line_.clear();
  ++open_.lines;
  ++lines_;
  if (open_.lines == kLinesPerChunk) CloseChunk();
}

void ListingChunks::CloseChunk() {
  records_.EndArray();
  texts_.EndArray();
  unpacked_ = "{\"records\":";
  unpacked_ += records_.text();
  unpacked_ += ",\"lines\":";
  unpacked_ += texts_.text();
  unpacked_ += '}';

  packed_size_ += packer_.Pack(unpacked_, open_.packed);

  std::int64_t next_line = open_.first_line + open_.lines;
  sink_.Add(open_);
  // The new chunk starts with no lines and no records; only the running line number is carried
  // over.
  open_ = Chunk{};
  open_.first_line = next_line;
  records_.Clear();
  records_.BeginArray();
  texts_.Clear();
  texts_.BeginArray();
}

void ListingChunks::Finish() {
  TakeWaiting();  // a record a failure cut short is never added
  if (!line_.empty() || !pending_.empty()) EndLine();
  if (open_.lines > 0) CloseChunk();
}

}  // namespace terravex
