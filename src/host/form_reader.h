// Reading the fields of a request: the query string, and a posted form
// (application/x-www-form-urlencoded or multipart/form-data) straight from
// the connection, so that a large body is held once, as its decoded values,
// and never also whole as raw text or parsed parts.
#pragma once

#include <httplib.h>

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

// Called on a request before the library reads its body. The library's own
// multipart parser drops a field or changes a value when a read of the
// connection ends inside a boundary; this hands a multipart body to
// `read_form` raw instead, to be parsed there.
void take_multipart_raw(httplib::Request& req);

// The posted form of a POST (after `take_multipart_raw`); a body of another type is read and
// dropped. False when the body could not be read whole (more than `max_bytes`, cut off, bad
// multipart); `res.status` then says why.
bool read_form(const httplib::Request& req, httplib::Response& res,
               const httplib::ContentReader& body, size_t max_bytes, FieldList& form);

}  // namespace orvo::host
