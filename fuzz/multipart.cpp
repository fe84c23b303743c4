// The multipart form reading of the host: an input is the body of a
// multipart/form-data POST to the administration page, read by the host's
// request parser, its body handed to the host's `FormBody` as the server
// hands it over. A body is read whole or refused; a form read holds one
// field per part and no more bytes than the body; a body over the limit is
// refused. Read in small pieces, as a slow connection gives them, the body
// reads as it does whole.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "field_lookups.h"
#include "host/form_reader.h"
#include "host/request_parser.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;
using orvo::host::FieldList;
using orvo::host::RequestParser;

constexpr std::string_view kBoundary = "----orvo";
constexpr size_t kMaxBody = 2048;

struct Outcome {
  bool handled = false, read = false;
  std::optional<FieldList> form;
  bool operator==(const Outcome&) const = default;
};

// The request fed to the parser at most `piece` bytes at a time, as reads
// of a connection give them; the server keeps what a read left over.
Outcome serve(std::string_view request, size_t piece) {
  Outcome outcome;
  RequestParser parser(64 << 10, 100);
  std::optional<orvo::host::FormBody> form;
  std::string held;
  RequestParser::Fault fault = RequestParser::Fault::kNone;
  while (!parser.done() && fault == RequestParser::Fault::kNone) {
    const size_t n = std::min(piece, request.size());
    if (n == 0 && held.empty()) break;
    held.append(request.substr(0, n));
    request.remove_prefix(n);
    for (size_t used = 1; used > 0 && !held.empty() && !parser.done();) {
      const bool in_head = !parser.head_done();
      used = parser.take(held, fault);
      held.erase(0, used);
      if (fault != RequestParser::Fault::kNone) break;
      if (in_head && parser.head_done()) {
        const auto req = parser.take_request();
        outcome.handled = true;
        form.emplace(req->headers.get("Content-Type"), req->content_length());
        parser.receive_body(kMaxBody, [&](std::string_view p) { return form->feed(p); });
        used = 1;
      }
    }
    if (n == 0) break;
  }
  outcome.read = parser.done() && fault == RequestParser::Fault::kNone;
  if (outcome.read) {
    outcome.form = form->finish();
    outcome.read = outcome.form.has_value();
  }
  return outcome;
}

size_t occurrences(std::string_view text, std::string_view word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string request =
      "POST /admin/news/NewsSave.asp HTTP/1.1\r\nHost: localhost\r\n"
      "Content-Type: multipart/form-data; boundary=" +
      std::string(kBoundary) + "\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" +
      std::string(body);
  const Outcome whole = serve(request, size_t{1} << 20);
  // Reads as a slow connection gives them, cutting the boundaries and part heads.
  for (const size_t piece : {1 + size % 13, 1 + size % 61}) {
    const Outcome outcome = serve(request, piece);
    expect(outcome.handled, "the page's head is read");
    expect(outcome == whole, "a body read in pieces reads as it does whole");
  }
  if (!whole.read) return 0;
  expect(size <= kMaxBody, "no body over the limit is read");
  expect(whole.form->size() <= occurrences(body, kBoundary),
         "a form holds no more fields than the body has parts");
  size_t bytes = 0;
  for (const auto& [name, value] : *whole.form) bytes += name.size() + value.size();
  expect(bytes <= size, "a form holds no more bytes than its body");
  orvo::fuzz::check_lookups(*whole.form);
  return 0;
}
