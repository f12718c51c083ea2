// Where an output's bytes go: the console, a listing or map file, standard output.
#pragma once

#include <cstddef>
#include <string>

namespace terravex {

// Write throws when the bytes cannot be written; a channel lets the exception pass to its caller.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
};

// Takes the bytes and keeps none: the text of an output that is made but not wanted.
class DiscardSink : public ByteSink {
 public:
  void Write(const char*, std::size_t) override {}
};

// Keeps the bytes in a string: an output's text made whole before it is put into another.
class StringSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { text.append(data, size); }
  std::string text;
};

}  // namespace terravex
