// Bytes as base64 text (RFC 4648, with padding), the form in which a page carries binary data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace terravex {

void AppendBase64(std::string& out, const std::uint8_t* bytes, std::size_t size);

}  // namespace terravex
