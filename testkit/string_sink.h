// A byte sink that keeps everything in memory, for the tests and the fuzzer.
#pragma once

#include <cstddef>
#include <string>

#include "text/text_channel.h"

namespace terravex::testkit {

class StringSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

}  // namespace terravex::testkit
