// The answers that come back on a raw connection, read one by one as a
// client that pipelines reads them: by Content-Length, by chunks, or to the
// close; and whether the server then ends the connection.
//
// The reader owns nothing: it reads the descriptor it is given, which must
// outlive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvo::testing {

struct RawAnswer {
  int status = 0;
  std::string head;  // the status line and the headers, up to the blank line
  std::string body;  // a chunked body's chunks joined

  // The first value of a header field; "" when absent.
  std::string header(std::string_view name) const;
  bool closes() const;  // "Connection: close"
};

class AnswerReader {
 public:
  explicit AnswerReader(int fd) : fd_(fd) {}

  // The next answer, a 100 Continue too. `to_head`: the answer to a HEAD,
  // which has no body whatever its length says. nullopt when no whole
  // answer came within the time.
  std::optional<RawAnswer> next(bool to_head = false, int timeout_ms = 5000);
  // True when the server ends the connection without sending another
  // byte, within the time.
  bool ends(int timeout_ms = 5000);
  // What came after the answers read so far.
  const std::string& unread() const { return got_; }

 private:
  // False when nothing came within the time, or the connection ended.
  bool more(int timeout_ms);
  std::optional<std::string> chunked_body(size_t from, size_t& end, int timeout_ms);

  int fd_;
  std::string got_;
  bool ended_ = false;
};

}  // namespace orvo::testing
