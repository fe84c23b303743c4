// The multipart form reading of the host: an input is the body of a
// multipart/form-data POST to the administration page, served by the HTTP
// library's server from memory (no socket) with the host's hook on its
// headers, its form read by the host's `read_form`. A body is read whole or
// refused with a 4xx; a form read holds one field per part and no more bytes
// than the body; a body over the limit is refused. Read in small pieces, as a
// slow connection gives them, the body reads as it does whole.
#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "field_lookups.h"
#include "host/form_reader.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;
using orvo::host::FieldList;

constexpr std::string_view kBoundary = "----orvo";
constexpr size_t kMaxBody = 2048;

// A connection that reads a fixed request, at most `piece` bytes at a time,
// and drops the response.
class MemoryStream final : public httplib::Stream {
 public:
  MemoryStream(std::string_view in, size_t piece) : in_(in), piece_(piece) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min({size, piece_, in_.size()});
    std::memcpy(ptr, in_.data(), n);
    in_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 8080;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string_view in_;
  size_t piece_;
};

// The library's server with its request processing opened to a stream.
class FormServer final : public httplib::Server {
 public:
  struct Outcome {
    bool handled = false, read = false;
    int status = 0;
    FieldList form;
  };

  FormServer() {
    Post("/admin/news/NewsSave.asp", [this](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& body) {
      outcome_.handled = true;
      outcome_.read = orvo::host::read_form(req, res, body, kMaxBody, outcome_.form);
      outcome_.status = res.status;
    });
  }

  Outcome serve(std::string_view request, size_t piece) {
    outcome_ = {};
    MemoryStream stream(request, piece);
    bool closed = false;
    process_request(stream, true, closed, orvo::host::take_multipart_raw);
    return std::move(outcome_);
  }

 private:
  Outcome outcome_;
};

size_t occurrences(std::string_view text, std::string_view word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FormServer server;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string request =
      "POST /admin/news/NewsSave.asp HTTP/1.1\r\nHost: localhost\r\n"
      "Content-Type: multipart/form-data; boundary=" +
      std::string(kBoundary) + "\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" +
      std::string(body);
  const FormServer::Outcome whole = server.serve(request, size_t{1} << 20);
  // Reads as a slow connection gives them, cutting the boundaries and part heads.
  for (const size_t piece : {size_t{1} << 20, 1 + size % 13, 1 + size % 61}) {
    const FormServer::Outcome outcome =
        piece == size_t{1} << 20 ? whole : server.serve(request, piece);
    expect(outcome.handled, "the page's handler is reached");
    expect(outcome.read == whole.read && outcome.form == whole.form,
           "a body read in pieces reads as it does whole");
    if (!outcome.read) {
      expect(outcome.status >= 400 && outcome.status < 500, "a form not read is refused with 4xx");
      expect(size <= kMaxBody || outcome.status != 200, "a body over the limit is refused");
      continue;
    }
    expect(size <= kMaxBody, "no body over the limit is read");
    expect(outcome.form.size() <= occurrences(body, kBoundary),
           "a form holds no more fields than the body has parts");
    size_t bytes = 0;
    for (const auto& [name, value] : outcome.form) bytes += name.size() + value.size();
    expect(bytes <= size, "a form holds no more bytes than its body");
    orvo::fuzz::check_lookups(outcome.form);
  }
  return 0;
}
