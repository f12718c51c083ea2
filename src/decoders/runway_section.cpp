#include "decoders/families.h"

namespace terravex {

// Not yet decoded: the family's table is filled in with its decoders.
std::span<const DecoderEntry> RunwaySectionDecoders() { return {}; }

}  // namespace terravex
