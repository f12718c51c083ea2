// Text packed for a page: raw deflate (what a browser's DecompressionStream("deflate-raw")
// unpacks), then base64, so that it can stand in a JSON string.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace terravex {

class TextPacker {
 public:
  TextPacker();
  ~TextPacker();
  TextPacker(const TextPacker&) = delete;
  TextPacker& operator=(const TextPacker&) = delete;

  // Appends the packed text to `out`; gives the bytes appended.
  std::size_t Pack(std::string_view text, std::string& out);

 private:
  struct Stream;  // zlib's, which only the packer's source needs to know
  std::unique_ptr<Stream> stream_;
  std::vector<std::uint8_t> compressed_;
};

}  // namespace terravex
