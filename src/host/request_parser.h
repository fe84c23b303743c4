// Reads one request from the bytes of a connection: its head into an
// `HttpRequest`, checked more strictly than the HTTP library checks alone,
// then its body, piece by piece, into the admission's `feed`.
//
// Refused as malformed: obs-fold, white space before a field's colon, a
// line end other than CRLF, more than one Content-Length or one that is not
// only digits, Transfer-Encoding other than one "chunked", both of them,
// Transfer-Encoding in an HTTP/1.0 request, no Host or two in HTTP/1.1, a
// target other than a path ("*" with OPTIONS only, or an absolute address).
// A well-formed version other than 1.0 and 1.1 is `kVersion`.
#pragma once

#include <boost/beast/http/basic_parser.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "host/http_message.h"

namespace orvo::host {

class RequestParser final : public boost::beast::http::basic_parser<true> {
 public:
  enum class Fault { kNone, kMalformed, kVersion, kHeadTooLarge, kBodyTooLarge, kBodyRefused };

  RequestParser(size_t header_bytes, size_t header_fields);

  // Takes what it can of `bytes`; returns how many it used. Once `fault` is
  // set the request cannot be read on.
  size_t take(std::string_view bytes, Fault& fault);

  bool head_done() const { return is_header_done(); }
  bool done() const { return is_done(); }
  // Once the head is done: the request, handed out once.
  std::shared_ptr<HttpRequest> take_request();
  // Where the body goes, and how much of it is taken (413 beyond).
  void receive_body(uint64_t max_bytes, std::function<bool(std::string_view)> feed);
  uint64_t body_received() const { return body_received_; }

 private:
  void on_request_impl(boost::beast::http::verb, boost::beast::string_view method,
                       boost::beast::string_view target, int version,
                       boost::beast::error_code& ec) override;
  void on_response_impl(int, boost::beast::string_view, int, boost::beast::error_code&) override {}
  void on_field_impl(boost::beast::http::field, boost::beast::string_view name,
                     boost::beast::string_view value, boost::beast::error_code& ec) override;
  void on_header_impl(boost::beast::error_code& ec) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>&,
                         boost::beast::error_code&) override {}
  size_t on_body_impl(boost::beast::string_view body, boost::beast::error_code& ec) override;
  void on_chunk_header_impl(std::uint64_t, boost::beast::string_view,
                            boost::beast::error_code&) override {}
  size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view body,
                            boost::beast::error_code& ec) override;
  void on_finish_impl(boost::beast::error_code&) override {}

  bool scan_head(std::string_view bytes);
  bool head_is_sound() const;
  size_t body_piece(std::string_view piece, boost::beast::error_code& ec);

  size_t header_fields_;
  std::shared_ptr<HttpRequest> request_;
  Fault fault_ = Fault::kNone;
  // The line scan of the head, carried from one `take` to the next.
  bool first_line_ = true, line_start_ = true, in_name_ = true;
  char last_ = 0;
  uint64_t max_body_ = 0, body_received_ = 0;
  std::function<bool(std::string_view)> feed_;
};

// "/a%20b.htm?x" gives "/a b.htm": the path of an origin-form target, or of
// an absolute one, percent-decoded ("+" stays).
std::string decoded_path(std::string_view target);

}  // namespace orvo::host
