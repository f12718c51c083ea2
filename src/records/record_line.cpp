#include "records/record_line.h"

namespace terravex {

void RecordLine::Finish() {
  ctx_.position += length_ > 0 ? length_ : 1;
  if (listed_) {
    ctx_.listing_.EndLine();
    WritePositionPrefix(ctx_.listing_, ctx_.position);
  }
  ctx_.previous_record_listed = listed_;
}

}  // namespace terravex
