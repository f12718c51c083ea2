// Tables of the powers of a whole number, made when compiling, for the exact digit writers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace terravex {

// Base^0 .. Base^(Count - 1); the caller keeps Count within 64 bits.
template <std::uint64_t Base, std::size_t Count>
constexpr std::array<std::uint64_t, Count> PowersOf() {
  std::array<std::uint64_t, Count> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= Base;
  }
  return powers;
}

}  // namespace terravex
