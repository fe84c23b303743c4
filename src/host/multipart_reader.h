// Reading a multipart/form-data body in pieces of any size, cut anywhere,
// boundaries and part heads included: one field per part, named by its
// Content-Disposition ("" when it names none), its value the part's content
// as sent (a file's bytes too). What comes before the first boundary and
// after the last is dropped.
#pragma once

#include <string>
#include <string_view>

#include "host/request_fields.h"

namespace orvo::host {

// The boundary parameter of a multipart Content-Type (quoted or not); ""
// when there is none.
std::string multipart_boundary(std::string_view content_type);

class MultipartReader {
 public:
  // `boundary`: not empty. `body_size`: the length of the whole body when
  // known (0: unknown), so that a large value gets its room at once.
  explicit MultipartReader(std::string_view boundary, size_t body_size = 0);

  // False once the body is found malformed (a part head line that is no
  // header, a boundary followed by other text); it stays false.
  bool feed(std::string_view piece);
  // True once the closing boundary has been read: the body is whole.
  bool complete() const { return state_ == State::kDone; }
  // The fields read; the reader is empty again after.
  FieldList finish();

 private:
  enum class State { kPreamble, kAfterBoundary, kHead, kContent, kDone, kBad };

  // Each takes what it can from `held_` at `at_`; false when it needs more.
  bool skip_to_boundary();
  bool after_boundary();
  bool head_line();

  std::string delimiter_;  // CRLF "--" boundary
  size_t body_size_;
  size_t fed_ = 0;
  State state_ = State::kPreamble;
  std::string held_;      // what was fed and not yet taken
  size_t at_ = 0;         // where the taking stands in `held_`
  size_t head_scan_ = 0;  // the part head's bytes before it hold no line end
  bool padded_ = false;   // spaces were read after the boundary: it is not the last
  std::string name_;      // of the part whose head is being read
  FieldList fields_;
};

}  // namespace orvo::host
