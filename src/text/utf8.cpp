/*
 * Reading turns the lead byte into a rule (length, payload bits, range of the second byte), then
 * checks each following byte before folding its six bits into the code. Writing chooses the length
 * by the size of the code and splits it into the same six-bit groups. Neither direction keeps
 * state, so a caller walks a text by adding each returned length to its position.
 */
#include "text/utf8.h"

namespace terravex {
namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationBits = 0x80;
constexpr unsigned char kContinuationPayload = 0x3F;
constexpr unsigned char kLowestContinuation = 0x80;
constexpr unsigned char kHighestContinuation = 0xBF;

// What a lead byte begins: the sequence's length, its payload bits, and the range its second
// byte must lie in (narrower than a continuation's for E0, ED, F0 and F4).
struct LeadRule {
  std::size_t length;
  unsigned char payload_mask;
  unsigned char second_lowest;
  unsigned char second_highest;
};

constexpr LeadRule kNoLead{0, 0, 0, 0};

// ED is tested before the range E1 to EF, which contains it; in the other order ED A0 80, a
// surrogate, would be read as a character.
constexpr LeadRule RuleFor(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x1F, kLowestContinuation, kHighestContinuation};
  if (lead == 0xE0) return {3, 0x0F, 0xA0, kHighestContinuation};
  if (lead == 0xED) return {3, 0x0F, kLowestContinuation, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x0F, kLowestContinuation, kHighestContinuation};
  if (lead == 0xF0) return {4, 0x07, 0x90, kHighestContinuation};
  if (lead == 0xF4) return {4, 0x07, kLowestContinuation, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x07, kLowestContinuation, kHighestContinuation};
  return kNoLead;
}

}  // namespace

Utf8Character ReadUtf8(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  LeadRule rule = RuleFor(lead);
  // Continuation bytes 80 to BF standing alone end here too, taken as one byte.
  if (rule.length == 0) return {};
  char32_t code = lead & rule.payload_mask;
  for (std::size_t k = 1; k < rule.length; ++k) {
    bool in_range = at + k < text.size();
    if (in_range) {
      unsigned char next = byte(at + k);
      in_range = k == 1 ? next >= rule.second_lowest && next <= rule.second_highest
                        : (next & kContinuationMask) == kContinuationBits;
    }
    // The byte that breaks the sequence is not counted: E2 82 41 stops at k = 2 with length 2, so
    // 41 is read next as a character of its own.
    if (!in_range) return {Utf8Character::kNone, k};
    // E2 82 AC gives 2, then 0x82, then 0x20AC.
    code = (code << 6) | (byte(at + k) & kContinuationPayload);
  }
  return {code, rule.length};
}

// U+20AC lies below 0x10000 and becomes E2, 82, AC. Bytes of out past the returned length are left
// unwritten.
std::size_t Utf8Bytes(char32_t code, char (&out)[kUtf8Max]) {
  constexpr char32_t kOneByte = 0x80, kTwoBytes = 0x800, kThreeBytes = 0x10000;
  auto continuation = [&](int shift) {
    return static_cast<char>(kContinuationBits | ((code >> shift) & kContinuationPayload));
  };
  if (code < kOneByte) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < kTwoBytes) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = continuation(0);
    return 2;
  }
  if (code < kThreeBytes) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = continuation(6);
    out[2] = continuation(0);
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = continuation(12);
  out[2] = continuation(6);
  out[3] = continuation(0);
  return 4;
}

void AppendUtf8(std::string& out, char32_t code) {
  char bytes[kUtf8Max];
  out.append(bytes, Utf8Bytes(code, bytes));
}

}  // namespace terravex
