#include "records/decoders/end_of_data.h"

#include <string_view>

namespace terravex::end_of_data {
namespace {

constexpr std::string_view kLabel = " ?FF?  ************ End of Data ***********";

}  // namespace

void Decode(DecodeContext& ctx) {
  ReadRecordTail(ctx, 1);
  LineStart(ctx);
  WriteRecordBytes(ctx, 1, 1);
  ctx.listing.TabTo(ctx.description_column);
  ctx.listing.WriteText(kLabel);
}

}  // namespace terravex::end_of_data
