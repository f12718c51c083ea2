// The end-of-data record, FF.
#pragma once

#include "records/record_line.h"

namespace terravex::end_of_data {

void Decode(RecordContext& ctx, RecordLine& line);

}  // namespace terravex::end_of_data
