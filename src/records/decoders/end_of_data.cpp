/*
 * Lists a record's first byte, then a fixed label.
 */
#include "records/decoders/end_of_data.h"

#include <string_view>

namespace terravex::end_of_data {
namespace {

constexpr std::string_view kLabel = " ?FF?  ************ End of Data ***********";

}  // namespace

void Decode(RecordContext&, RecordWriter& line) {
  line.Bytes(1, 1);
  // Writes no "| ": the label begins where the separator would stand.
  line.TabToDescription();
  line.WriteText(kLabel);
}

}  // namespace terravex::end_of_data
