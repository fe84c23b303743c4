/*
 * Cuts the byte stream of one connection into HTTP answers. Received bytes gather in got_; next()
 * parses one answer at its front and calls more() whenever bytes run short. It erases the used
 * bytes only once the answer is whole, so after a timeout a later call starts again from the same
 * partial answer.
 */
#include "e2e/raw_answers.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>

#include "base/text.h"

namespace orvo::testing {

namespace {

bool has_no_body(int status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

std::string RawAnswer::header(std::string_view name) const {
  // The search starts at the first line break, which skips the status line. It needs a head that
  // ends in a blank line, as next() cuts it.
  for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size();) {
    const size_t end = head.find("\r\n", at + 2);
    const std::string_view line(head.data() + at + 2, end - at - 2);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && text::iequals(line.substr(0, colon), name))
      return std::string(text::trim(line.substr(colon + 1)));
    at = end;
  }
  return "";
}

bool RawAnswer::closes() const {
  return text::iequals(header("Connection"), "close");
}

bool AnswerReader::more(int timeout_ms) {
  if (ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  // A timeout leaves ended_ false, which is how the callers tell silence from a closed connection.
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[16384];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  got_.append(buf, static_cast<size_t>(n));
  return true;
}

std::optional<RawAnswer> AnswerReader::next(bool to_head, int timeout_ms) {
  size_t head_end;
  while ((head_end = got_.find("\r\n\r\n")) == std::string::npos)
    if (!more(timeout_ms)) return std::nullopt;
  RawAnswer answer;
  answer.head = got_.substr(0, head_end + 4);
  answer.status = std::atoi(answer.head.c_str() + answer.head.find(' ') + 1);
  size_t end = head_end + 4;
  const std::string length = answer.header("Content-Length");
  // The body stays empty here even if a length is given, and end stays just past the head.
  if (to_head || has_no_body(answer.status)) {
  } else if (text::iequals(answer.header("Transfer-Encoding"), "chunked")) {
    std::optional<std::string> body = chunked_body(end, end, timeout_ms);
    if (!body) return std::nullopt;
    answer.body = std::move(*body);
  } else if (!length.empty()) {
    const size_t size = std::stoul(length);
    while (got_.size() < end + size)
      if (!more(timeout_ms)) return std::nullopt;
    answer.body = got_.substr(end, size);
    end += size;
  } else {
    // Neither: the body ends with the connection.
    while (more(timeout_ms)) {
    }
    // more() also fails on a timeout, and then the body may be incomplete.
    if (!ended_) return std::nullopt;
    answer.body = got_.substr(end);
    end = got_.size();
  }
  got_.erase(0, end);
  return answer;
}

std::optional<std::string> AnswerReader::chunked_body(size_t from, size_t& end, int timeout_ms) {
  std::string body;
  for (size_t at = from;;) {
    size_t line_end;
    while ((line_end = got_.find("\r\n", at)) == std::string::npos)
      if (!more(timeout_ms)) return std::nullopt;
    // Sizes are hexadecimal: "1a" is 26 bytes. Parsing stops at the first other character, such as
    // the ";" of an extension.
    const size_t size = std::stoul(got_.substr(at, line_end - at), nullptr, 16);
    at = line_end + 2;
    // A chunk, or after the last one the blank line (the server sends no trailers).
    while (got_.size() < at + size + 2)
      if (!more(timeout_ms)) return std::nullopt;
    body.append(got_, at, size);
    at += size + 2;
    if (size == 0) {
      end = at;
      return body;
    }
  }
}

bool AnswerReader::ends(int timeout_ms) {
  if (!got_.empty()) return false;
  more(timeout_ms);
  return ended_ && got_.empty();
}

}  // namespace orvo::testing
