#include "output/text_packer.h"

#include <stdexcept>

#include "text/base64.h"

namespace terravex {

TextPacker::TextPacker() {
  // Negative window bits: a raw deflate stream, without zlib's header and check. The fastest
  // level: a listing's lines repeat so much that it still packs to a third.
  constexpr int kLevel = Z_BEST_SPEED, kWindowBits = -15, kMemoryLevel = 8;
  if (deflateInit2(&stream_, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("Cannot start compressing the viewer's data");
  }
}

TextPacker::~TextPacker() {
  deflateEnd(&stream_);
}

std::size_t TextPacker::Pack(std::string_view text, std::string& out) {
  deflateReset(&stream_);
  compressed_.resize(deflateBound(&stream_, static_cast<uLong>(text.size())));
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream_.avail_in = static_cast<uInt>(text.size());
  stream_.next_out = compressed_.data();
  stream_.avail_out = static_cast<uInt>(compressed_.size());
  if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("Cannot compress the viewer's data");
  }
  std::size_t before = out.size();
  AppendBase64(out, compressed_.data(), compressed_.size() - stream_.avail_out);
  return out.size() - before;
}

}  // namespace terravex
