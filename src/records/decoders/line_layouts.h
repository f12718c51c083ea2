// The three shapes of a record line shared by the decoders.
#pragma once

#include <string_view>

#include "records/decode_context.h"

namespace terravex {

// Standard: all record bytes, "| " at the description column, then the label.
void WriteStandardLine(DecodeContext& ctx, std::string_view label);
// Text first: the label, then bytes 1..shown at the description column, without "| ".
void WriteTextFirstLine(DecodeContext& ctx, std::string_view label, int shown);
// The end of a text-first line whose description the decoder wrote itself (a template): bytes
// 1..shown at the description column, without "| ".
void FinishTextFirstLine(DecodeContext& ctx, int shown);
// Bytes first: bytes 1..shown, then the label at the description column, without "| ".
void WriteBytesFirstLine(DecodeContext& ctx, int shown, std::string_view label);

}  // namespace terravex
