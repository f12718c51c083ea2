// The SHA-256 digest of a byte stream, fed in pieces of any size, for the file object of
// structured output (so that a reader can tell which file a listing describes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/random_access_file.h"

namespace terravex {

class Sha256 {
 public:
  // How the blocks are compressed: with the processor's SHA instructions where it has them, or
  // by the portable code (which the tests also run where the instructions are there).
  enum class Compression : std::uint8_t { Best, Portable };

  explicit Sha256(Compression compression = Compression::Best);
  // Whether this processor has the SHA instructions that Best uses.
  static bool HasShaInstructions();
  void Add(const void* data, std::size_t size);
  // The digest's 32 bytes; the stream ends here.
  std::array<std::uint8_t, 32> Digest();
  // The digest as 64 lower-case hexadecimal digits; the stream ends here.
  std::string HexDigest();

 private:
  void Compress(const std::uint8_t* block);

  bool sha_instructions_;
  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t block_size_ = 0;
  std::uint64_t total_bytes_ = 0;
};

// The digest of a file's first `length` bytes as 64 hexadecimal digits; of fewer when the file
// has shrunk.
std::string FileSha256(RandomAccessFile& file, std::int64_t length);

}  // namespace terravex
