// GCC 12 under the sanitizers takes the library's optional body length for
// maybe uninitialised: a false alarm in the library's parser, instantiated
// here, and only silenced before the library's headers are read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "host/request_parser.h"

#include <boost/beast/http/error.hpp>
#include <limits>

#include "base/text.h"

namespace orvo::host {

namespace http = boost::beast::http;

namespace {

std::string_view view(boost::beast::string_view s) {
  return {s.data(), s.size()};
}

bool only_digits(std::string_view s) {
  if (s.empty() || s.size() > 19) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when the request line ends in " HTTP/d.d" and CRLF.
bool names_a_version(std::string_view head) {
  const size_t end = head.find_first_of("\r\n");
  if (end == std::string_view::npos || end < 9 || head.substr(end, 2) != "\r\n") return false;
  const std::string_view v = head.substr(end - 9, 9);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return v.substr(0, 6) == " HTTP/" && digit(v[6]) && v[7] == '.' && digit(v[8]);
}

// What the parser reports for a fault of ours: the library only passes the
// code on.
boost::beast::error_code ours() {
  return http::error::bad_value;
}

}  // namespace

std::string decoded_path(std::string_view target) {
  if (const size_t scheme = target.find("://");
      scheme != std::string_view::npos && target.substr(0, 1) != "/") {
    const size_t slash = target.find('/', scheme + 3);
    target = slash == std::string_view::npos ? "/" : target.substr(slash);
  }
  target = target.substr(0, target.find('?'));
  std::string path;
  path.reserve(target.size());
  for (size_t i = 0; i < target.size(); ++i) {
    const int hi = target[i] == '%' && i + 2 < target.size() ? hex_digit(target[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit(target[i + 2]) : -1;
    if (lo >= 0) {
      path += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      path += target[i];
    }
  }
  return path;
}

RequestParser::RequestParser(size_t header_bytes, size_t header_fields)
    : header_fields_(header_fields), request_(std::make_shared<HttpRequest>()) {
  header_limit(static_cast<std::uint32_t>(header_bytes));
  // The intake decides how much body it takes; the parser only counts. (The
  // library's "none" compares as less than every length, so: the largest.)
  body_limit(std::numeric_limits<std::uint64_t>::max());
}

size_t RequestParser::take(std::string_view bytes, Fault& fault) {
  boost::beast::error_code ec;
  const bool in_head = !is_header_done();
  const size_t used = put(boost::asio::const_buffer(bytes.data(), bytes.size()), ec);
  // The library takes the head in whole lines, so the lines it took can be
  // scanned as they are.
  if (in_head && !scan_head(bytes.substr(0, used)) && fault_ == Fault::kNone)
    fault_ = Fault::kMalformed;
  if (ec == http::error::need_more) ec = {};
  // The library refuses a version other than 1.x itself, with the code of a
  // malformed one: a well-formed other version is "not supported" (505).
  if (ec == http::error::bad_version && fault_ == Fault::kNone && names_a_version(bytes))
    fault_ = Fault::kVersion;
  if (ec && fault_ == Fault::kNone)
    fault_ = ec == http::error::header_limit ? Fault::kHeadTooLarge : Fault::kMalformed;
  if (in_head && is_header_done() && fault_ == Fault::kNone && !head_is_sound())
    fault_ = Fault::kMalformed;
  fault = fault_;
  return used;
}

std::shared_ptr<HttpRequest> RequestParser::take_request() {
  return std::move(request_);
}

void RequestParser::receive_body(uint64_t max_bytes, std::function<bool(std::string_view)> feed) {
  max_body_ = max_bytes;
  feed_ = std::move(feed);
  eager(true);
}

namespace {

// A field line: no white space at its start (obs-fold) or before its colon.
bool sound_field_line(std::string_view line) {
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) return false;
  const std::string_view name = line.substr(0, line.find(':'));
  return name.find_first_of(" \t") == std::string_view::npos;
}

}  // namespace

bool RequestParser::scan_head(std::string_view bytes) {
  // Whole lines at a time, as the library hands them over; a line cut off
  // goes byte by byte below, its state carried to the next call.
  while (last_ == 0 || last_ == '\n') {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) break;
    if (end == 0 || bytes[end - 1] != '\r') return false;  // a lone LF
    const std::string_view line = bytes.substr(0, end - 1);
    if (line.find('\r') != std::string_view::npos) return false;  // a lone CR
    if (!first_line_ && !sound_field_line(line)) return false;
    first_line_ = false;
    last_ = '\n';
    bytes.remove_prefix(end + 1);
  }
  for (const char c : bytes) {
    if ((c == '\n') != (last_ == '\r')) return false;  // a lone CR or LF
    if (c == '\n') {
      first_line_ = false;
      line_start_ = in_name_ = true;
    } else if (!first_line_) {
      const bool blank = c == ' ' || c == '\t';
      if (line_start_ && blank) return false;  // obs-fold
      if (in_name_ && blank) return false;     // white space before the colon
      if (c == ':') in_name_ = false;
      line_start_ = false;
    }
    last_ = c;
  }
  return true;
}

void RequestParser::on_request_impl(http::verb, boost::beast::string_view method,
                                    boost::beast::string_view target, int version,
                                    boost::beast::error_code&) {
  request_->method.assign(method.data(), method.size());
  request_->target.assign(target.data(), target.size());
  request_->version = version;
}

void RequestParser::on_field_impl(http::field, boost::beast::string_view name,
                                  boost::beast::string_view value, boost::beast::error_code& ec) {
  // Trailer fields of a chunked body are read and dropped.
  if (is_header_done()) return;
  // A browser sends a dozen or so: room for them at once.
  if (request_->headers.size() == 0) request_->headers.reserve(16);
  if (request_->headers.size() >= header_fields_) {
    fault_ = Fault::kHeadTooLarge;
    ec = ours();
    return;
  }
  request_->headers.add(std::string(view(name)), std::string(view(value)));
}

void RequestParser::on_header_impl(boost::beast::error_code&) {
  request_->path = decoded_path(request_->target);
}

// A request whose length two readers could read apart is refused, not
// guessed at: behind a proxy that reads it the other way, the rest would be
// answered as another client's request.
bool RequestParser::head_is_sound() const {
  const HttpRequest& r = *request_;
  const HeaderList& h = r.headers;
  const size_t lengths = h.count("Content-Length");
  const size_t codings = h.count("Transfer-Encoding");
  if (lengths > 1 || (lengths == 1 && !only_digits(h.get("Content-Length")))) return false;
  if (codings > 1 || (codings == 1 && !text::iequals(h.get("Transfer-Encoding"), "chunked")))
    return false;
  if (lengths && codings) return false;
  if (codings && r.version == 10) return false;
  const size_t hosts = h.count("Host");
  if (hosts > 1 || (r.version == 11 && hosts == 0)) return false;
  if (r.target == "*") return r.method == "OPTIONS";
  return (!r.target.empty() && r.target.front() == '/') || r.target.rfind("http://", 0) == 0 ||
         r.target.rfind("https://", 0) == 0;
}

size_t RequestParser::on_body_impl(boost::beast::string_view body, boost::beast::error_code& ec) {
  return body_piece(view(body), ec);
}

size_t RequestParser::on_chunk_body_impl(std::uint64_t, boost::beast::string_view body,
                                         boost::beast::error_code& ec) {
  return body_piece(view(body), ec);
}

size_t RequestParser::body_piece(std::string_view piece, boost::beast::error_code& ec) {
  body_received_ += piece.size();
  if (body_received_ > max_body_) {
    fault_ = Fault::kBodyTooLarge;
    ec = ours();
    return 0;
  }
  if (feed_ && !feed_(piece)) {
    fault_ = Fault::kBodyRefused;
    ec = ours();
    return 0;
  }
  return piece.size();
}

}  // namespace orvo::host
