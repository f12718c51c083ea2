// The record types a listing is limited to, as a user writes them: codes ("05,1D,4F"), ranges
// ("24-2A") and the registry's type and family names ("ndb", "geometry"), separated by commas.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/decode_context.h"

namespace terravex {

// The types of the list, or none with the item that is not a code, a range, a type's name or a
// family's in `bad_item`.
std::optional<TypeSelection> ParseTypeList(std::string_view list, std::string& bad_item);

// The registry's rows as --list-types shows them: a heading, then one line per known type with
// its code, name, family and length rule.
std::string TypeListing();

}  // namespace terravex
