#include "output/text_packer.h"

#include <zlib.h>

#include <stdexcept>

#include "text/base64.h"

namespace terravex {

struct TextPacker::Stream {
  z_stream z{};
};

TextPacker::TextPacker() : stream_(std::make_unique<Stream>()) {
  // Negative window bits: a raw deflate stream, without zlib's header and check. The fastest
  // level: a listing's lines repeat so much that it still packs to a third.
  constexpr int kLevel = Z_BEST_SPEED, kWindowBits = -15, kMemoryLevel = 8;
  if (deflateInit2(&stream_->z, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("Cannot start compressing the viewer's data");
  }
}

TextPacker::~TextPacker() {
  deflateEnd(&stream_->z);
}

std::size_t TextPacker::Pack(std::string_view text, std::string& out) {
  z_stream& stream = stream_->z;
  deflateReset(&stream);
  compressed_.resize(deflateBound(&stream, static_cast<uLong>(text.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = compressed_.data();
  stream.avail_out = static_cast<uInt>(compressed_.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("Cannot compress the viewer's data");
  }
  std::size_t before = out.size();
  AppendBase64(out, compressed_.data(), compressed_.size() - stream.avail_out);
  return out.size() - before;
}

}  // namespace terravex
