#include "records/record_line.h"

#include "records/geometry_sink.h"

namespace terravex {

void RecordLine::Finish() {
  if (ctx_.map) ctx_.map->EndRecord(ctx_.position, ctx_.listing_.StopCopy(), length_);
  ctx_.position += length_ > 0 ? length_ : 1;
  if (listed_) {
    ctx_.listing_.EndLine();
    WritePositionPrefix(ctx_.listing_, ctx_.position);
  }
  ctx_.previous_record_listed = listed_;
}

}  // namespace terravex
