/*
 * Computes SHA-256 over bytes that arrive in pieces of any size. Add cuts the stream into 64-byte
 * blocks, keeping an unfinished one in block_, and Compress folds each full block into state_, by
 * the SHA instructions or by portable rounds as the constructor decided. Digest sends the padding
 * through Add too, which completes the last block, and then reads the result out of state_.
 * FileSha256 drives the same calls over a file read in blocks.
 */
#include "output/sha256.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define TERRAVEX_SHA_INSTRUCTIONS 1
#endif

namespace terravex {
namespace {

// A file is read for its digest in blocks of this size.
constexpr std::size_t kFileBlock = 64 * 1024;

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> kInitialState = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must lie in 1 to 31, since shifting a 32-bit value by 32 is undefined.
constexpr std::uint32_t RotateRight(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

#ifdef TERRAVEX_SHA_INSTRUCTIONS
// One block by the SHA instructions, chosen at run time: four rounds a step, the message words
// four to a register, the state as ABEF and CDGH as the instructions hold it.
[[gnu::target("sha,sse4.1,ssse3")]] void CompressWithShaInstructions(std::uint32_t* state,
                                                                     const std::uint8_t* block) {
  // Reverses the bytes within each 32-bit word, because message words are big-endian and x86 loads
  // are little-endian.
  const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  dcba = _mm_shuffle_epi32(dcba, 0xB1);
  hgfe = _mm_shuffle_epi32(hgfe, 0x1B);
  // From the high lane to the low, the shuffles left c d a b and e f g h; joining their halves
  // gives a b e f and c d g h.
  __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
  __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
  const __m128i abef_before = abef;
  const __m128i cdgh_before = cdgh;
  __m128i words[4];
  for (int i = 0; i < 4; ++i) {
    words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)),
                                byte_order);
  }
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const __m128i current = words[i % 4];
    __m128i message = _mm_add_epi32(
        current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * i])));
    // Each instruction does two rounds with the low two message words and leaves the new ABEF in
    // the register that held CDGH, so the two names swap roles here and are right again after the
    // second call.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
    if (i >= 3 && i < 15) {
      // The next four words are finished from the four before them.
      __m128i& next = words[(i + 1) % 4];
      // Adds the words seven back: at i = 3, where w[16] to w[19] are made, these are w[9] to
      // w[12]. This must come before the sha256msg1 step below, which overwrites the previous four
      // words that are still read here.
      next = _mm_add_epi32(next, _mm_alignr_epi8(current, words[(i + 3) % 4], 4));
      next = _mm_sha256msg2_epu32(next, current);
    }
    message = _mm_shuffle_epi32(message, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
    // The previous four words become the start of those sixteen further on: at i = 1, w[0] to w[3]
    // begin w[16] to w[19]. From i = 13 on no later step would use the result.
    if (i >= 1 && i < 13) words[(i + 3) % 4] = _mm_sha256msg1_epu32(words[(i + 3) % 4], current);
  }
  abef = _mm_add_epi32(abef, abef_before);
  cdgh = _mm_add_epi32(cdgh, cdgh_before);
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

bool Sha256::HasShaInstructions() {
#ifdef TERRAVEX_SHA_INSTRUCTIONS
  constexpr unsigned kSsse3 = 1u << 9;   // leaf 1, ecx
  constexpr unsigned kSse41 = 1u << 19;  // leaf 1, ecx
  constexpr unsigned kSha = 1u << 29;    // leaf 7, ebx
  // A static local, so the processor is asked only once; one that lacks a queried leaf counts as
  // having no SHA instructions.
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & kSsse3) == 0 || (c & kSse41) == 0) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & kSha) != 0;
  }();
  return has;
#else
  return false;
#endif
}

Sha256::Sha256(Compression compression)
    : sha_instructions_(compression == Compression::Best && HasShaInstructions()),
      state_(kInitialState) {}

void Sha256::Compress(const std::uint8_t* block) {
#ifdef TERRAVEX_SHA_INSTRUCTIONS
  if (sha_instructions_) {
    CompressWithShaInstructions(state_.data(), block);
    return;
  }
#endif
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    std::uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4],
                f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    std::uint32_t choose = (e & f) ^ (~e & g);
    std::uint32_t t1 = h + s1 + choose + kRoundConstants[static_cast<std::size_t>(i)] + w[i];
    std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    std::uint32_t t2 = s0 + majority;
    // The shift runs from h down to a so that each value is copied before it is overwritten; e
    // must take the old d before d takes c.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::Add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  total_bytes_ += size;
  while (size > 0) {
    // Whole blocks are compressed straight from the caller's memory only while block_ is empty, as
    // bytes held from earlier must go first. In a fresh object 100 bytes compress 64 and keep 36;
    // 30 more fill block_ with 28, compress it and keep 2.
    if (block_size_ == 0 && size >= block_.size()) {
      Compress(bytes);
      bytes += block_.size();
      size -= block_.size();
      continue;
    }
    std::size_t take = std::min(size, block_.size() - block_size_);
    std::memcpy(block_.data() + block_size_, bytes, take);
    block_size_ += take;
    bytes += take;
    size -= take;
    if (block_size_ == block_.size()) {
      Compress(block_.data());
      block_size_ = 0;
    }
  }
}

std::array<std::uint8_t, 32> Sha256::Digest() {
  // The padding: a one bit, zeros, and the message length in bits over the last 8 bytes.
  std::uint64_t bits = total_bytes_ * 8;
  // The bit count is taken before this because Add counts the padding too. After a 3-byte message
  // this byte and 52 zeros reach 56; after 60 bytes the zeros finish that block and run on to 56
  // in the next.
  const std::uint8_t one = 0x80;
  Add(&one, 1);
  const std::uint8_t zero = 0;
  while (block_size_ != block_.size() - 8) Add(&zero, 1);
  std::uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  Add(length, 8);
  std::array<std::uint8_t, 32> digest;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // The state words go out big-endian: digest[5] is the second byte of state_[1], shifted down
    // by 16.
    digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  }
  return digest;
}

std::string Sha256::HexDigest() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digest;
  for (std::uint8_t byte : Digest()) {
    digest += kHex[byte >> 4];
    digest += kHex[byte & 15];
  }
  return digest;
}

std::string FileSha256(RandomAccessFile& file, std::int64_t length) {
  Sha256 digest;
  std::vector<char> block(kFileBlock);
  // The offset moves by what was read, so a short read is continued from where it stopped; a
  // length of zero or less gives the digest of no bytes.
  for (std::int64_t offset = 0; offset < length;) {
    std::size_t read = file.ReadAt(offset, block.data(), block.size());
    if (read == 0) break;  // the file shrank
    digest.Add(block.data(), read);
    offset += static_cast<std::int64_t>(read);
  }
  return digest.HexDigest();
}

}  // namespace terravex
