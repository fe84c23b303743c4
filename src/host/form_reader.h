// Reading the fields of a request: the query string, and a posted form
// (application/x-www-form-urlencoded or multipart/form-data) straight from
// the connection, so that a large body is held once, as its decoded values,
// and never also whole as raw text or parsed parts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/request_fields.h"

namespace orvo::host {

// Splits "a=1&b=2" into fields and decodes them as a browser encodes them
// ("+" is a space, "%XX" a byte, "%uXXXX" a character in UTF-8; a "%" that
// starts no code stays). Takes the text in pieces of any size, cut anywhere.
class UrlencodedReader {
 public:
  // `body_size`: the length of the whole text when known (0: unknown), so
  // that a large field gets its room at once.
  explicit UrlencodedReader(size_t body_size = 0) : body_size_(body_size) {}

  void feed(std::string_view piece);
  // The fields read; the reader is empty again after.
  FieldList finish();

 private:
  void end_field();

  size_t body_size_;
  size_t fed_ = 0;
  FieldList fields_;
  std::string pending_;  // the undecoded text of the field being read
};

// Appends `more` to a value that may grow large; `body_left` is what the
// body can still hold, counting `more` (0: unknown).
void append_to_value(std::string& value, std::string_view more, size_t body_left);

FieldList parse_urlencoded(std::string_view text);

class MultipartReader;

// The posted form of a request, read from its body piece by piece as it
// arrives: urlencoded or multipart/form-data (the type in any letter case);
// a body of another type is taken and dropped.
class FormBody {
 public:
  // The request's Content-Type, and its Content-Length (0: unknown).
  FormBody(std::string_view content_type, uint64_t content_length);
  ~FormBody();
  FormBody(const FormBody&) = delete;
  FormBody& operator=(const FormBody&) = delete;

  // False once the body is found malformed (a multipart type without a
  // boundary, a bad part head).
  bool feed(std::string_view piece);
  // After the whole body: its fields, or nullopt when it was malformed or
  // ended short of its closing boundary.
  std::optional<FieldList> finish();

 private:
  enum class Kind { kUrlencoded, kMultipart, kOther, kBad };
  Kind kind_;
  std::unique_ptr<UrlencodedReader> urlencoded_;
  std::unique_ptr<MultipartReader> multipart_;
};

}  // namespace orvo::host
