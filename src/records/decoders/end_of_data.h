// The end-of-data record, FF.
#pragma once

#include "records/record_writer.h"

namespace terravex::end_of_data {

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::end_of_data
