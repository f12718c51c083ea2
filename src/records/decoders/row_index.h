// For the families whose records are rows of a table: one decoder serves every row and finds
// its row by the type byte through an index built at compile time.
#pragma once

#include <array>
#include <cstddef>

#include "records/record_writer.h"

namespace terravex {

// The row of each type byte, or nullptr for a byte that has none.
template <typename Row>
using RowIndex = std::array<const Row*, 256>;

template <typename Row, std::size_t N>
constexpr RowIndex<Row> IndexRowsByCode(const Row (&rows)[N]) {
  RowIndex<Row> index{};
  for (const Row& row : rows) index[row.code] = &row;
  return index;
}

}  // namespace terravex
