// The listing as the viewer page carries it: chunks of kLinesPerChunk lines with their records'
// lines and positions, each packed alone so that the page unpacks only those in view. Each full
// chunk goes to a ChunkSink at once, so that the listing is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "output/text_packer.h"
#include "text/byte_sink.h"
#include "text/json_writer.h"

namespace terravex {

struct ListingChunk {
  std::int64_t first_line = 0;
  std::int64_t lines = 0;
  bool has_records = false;
  double first_position = 0;  // of its first record, when it has one
  // Base64 of the raw deflate of {"records":[[line in the chunk, position], ...],
  // "lines":["text of a line", ...]}, the lines' code page 437 bytes as their characters.
  std::string packed;
};

class ChunkSink {
 public:
  virtual ~ChunkSink() = default;
  virtual void Add(const ListingChunk& chunk) = 0;
};

class ListingChunks : public ByteSink {
 public:
  static constexpr std::int64_t kLinesPerChunk = 400;
  using Chunk = ListingChunk;

  explicit ListingChunks(ChunkSink& sink);
  ~ListingChunks() override;

  void Write(const char* data, std::size_t size) override;
  // A record starts: the bytes received until its AddRecord wait for it.
  void AwaitRecord() { awaiting_ = true; }
  // A record whose text starts at byte `offset` of the listing (counted from 0).
  void AddRecord(double position, std::uint64_t offset);
  // The listing has ended: its last line, ended or not, closes the last chunk.
  void Finish();

  std::int64_t lines() const { return lines_; }
  // The bytes the packed chunks take.
  std::size_t packed_size() const { return packed_size_; }

 private:
  struct PendingRecord {
    double position;
    std::uint64_t offset;
  };
  void Take(const char* data, std::size_t size);
  void TakeWaiting();
  void EndLine();
  void CloseChunk();

  std::string line_;            // the line being received, without its line end
  std::uint64_t received_ = 0;  // listing bytes received
  std::deque<PendingRecord> pending_;
  bool awaiting_ = false;   // a record has started and not been added
  std::string waiting_;     // the bytes received since it started
  std::int64_t lines_ = 0;  // lines ended so far
  Chunk open_;
  JsonWriter records_;
  JsonWriter texts_;
  ChunkSink& sink_;
  std::size_t packed_size_ = 0;
  TextPacker packer_;
  std::string unpacked_;
};

}  // namespace terravex
