#include "decoders/families.h"

namespace terravex {

// Not yet decoded: the family's table is filled in with its decoders.
std::span<const DecoderEntry> CountedDecoders() { return {}; }

}  // namespace terravex
