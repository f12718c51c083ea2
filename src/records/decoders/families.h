// The decoder tables of the record families, each defined in its own file.
#pragma once

#include <span>

#include "records/record_framing.h"

namespace terravex {

std::span<const DecoderEntry> PlainTaggedDecoders();     // plain_tagged.cpp
std::span<const DecoderEntry> CountedDecoders();         // counted.cpp
std::span<const DecoderEntry> RangeAreaDecoders();       // range_area.cpp
std::span<const DecoderEntry> NavigationAidDecoders();   // navigation_aids.cpp
std::span<const DecoderEntry> RunwaySectionDecoders();   // runway_section.cpp
std::span<const DecoderEntry> GeometryDecoders();        // geometry.cpp

}  // namespace terravex
