// The end-of-data record, FF.
#pragma once

#include "records/record_framing.h"

namespace terravex::end_of_data {

void Decode(DecodeContext& ctx);

inline constexpr DecoderEntry kEntries[] = {{0xFF, Decode}};

}  // namespace terravex::end_of_data
