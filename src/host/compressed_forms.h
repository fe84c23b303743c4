// A kept file's bytes in gzip and br, each made once, on the first request
// that wants it, and kept beside the bytes for as long as they are: never
// compressed again per request.
//
// Thread-safe without waiting: the first thread that wants a form makes it;
// one that wants it meanwhile is told there is none yet and sends the bytes
// as they are, rather than hold its connections up.
#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "host/content_coding.h"

namespace orvo::host {

class CompressedForms {
 public:
  CompressedForms() = default;
  CompressedForms(const CompressedForms&) = delete;
  CompressedForms& operator=(const CompressedForms&) = delete;

  // `bytes` in `coding` (gzip or br), made now when this is the first demand;
  // null when that form is no smaller than `bytes`, could not be made, or
  // is still being made by another thread. `bytes` must be the same at
  // every call: the form made from the first is kept.
  const std::string* get(Coding coding, std::string_view bytes) const;

 private:
  enum State : int { kNone, kMaking, kMade, kUseless };
  struct Form {
    std::atomic<int> state{kNone};
    std::string bytes;  // written once, before `state` becomes kMade
  };
  mutable std::array<Form, 2> forms_;
};

// The compressed bytes, or nullopt when they would not be smaller than
// `bytes` (or the library failed). Slow: for CompressedForms, once a file.
std::optional<std::string> gzip_of(std::string_view bytes);
std::optional<std::string> brotli_of(std::string_view bytes);

}  // namespace orvo::host
