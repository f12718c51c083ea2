// The word the bash completion offers for an option: "--type=" for one that takes a value,
// "--parents" for one that takes none.
#pragma once

#include <string>

#include "app/option_table.h"

namespace terravex::testkit {

inline std::string CompletionWord(const OptionRow& row) {
  return "--" + std::string(row.long_name) + (row.takes_value() ? "=" : "");
}

}  // namespace terravex::testkit
