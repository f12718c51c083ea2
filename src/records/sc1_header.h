// The header and index table at the start of an SC1 file.
#pragma once

#include <cstdint>
#include <span>

#include "records/decode_context.h"
#include "records/field_declaration.h"

namespace terravex {

// Lists the 73-byte header from position 1 and leaves the position at 74; the console's line
// moves on after the items that end one on screen.
void DecodeSc1Header(DecodeContext& ctx, TextChannel& console);

// The declared fields of the header's items, in file order, each numbered from its item's first
// byte.
std::span<const FieldDecl> Sc1HeaderFields();

// The declared fields of the header item that starts at `position`, numbered from its first
// byte; null where no item with fields starts.
const TypeFields* Sc1HeaderItemFields(std::int64_t position);

}  // namespace terravex
