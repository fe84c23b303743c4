#include "host/form_reader.h"

#include <optional>
#include <stdexcept>

#include "base/text.h"
#include "host/multipart_reader.h"

namespace orvo::host {

namespace {

constexpr size_t kLargeValue = 64u << 10;
constexpr std::string_view kMultipart = "multipart/form-data";
constexpr std::string_view kUrlencoded = "application/x-www-form-urlencoded";

// Media types are compared without regard to case.
bool is_multipart(std::string_view content_type) {
  return text::iequals(content_type.substr(0, kMultipart.size()), kMultipart);
}

std::optional<unsigned> hex_value(std::string_view s, size_t at, size_t digits) {
  if (at + digits > s.size()) return std::nullopt;
  unsigned v = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const char c = s[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

// The UTF-8 bytes of a code point below 0x10000 at `out`; none for a surrogate.
size_t put_utf8(unsigned code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code >= 0xD800 && code < 0xE000) return 0;
  out[0] = static_cast<char>(0xE0 | (code >> 12));
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

// Decodes in place: no code is shorter than what it decodes to, so the
// write position never passes the read position, and a large value needs no
// second buffer.
void decode_in_place(std::string& s) {
  size_t out = 0;
  for (size_t in = 0; in < s.size();) {
    if (s[in] == '+') {
      s[out++] = ' ';
      ++in;
    } else if (s[in] != '%') {
      s[out++] = s[in++];
    } else if (const auto u =
                   in + 1 < s.size() && s[in + 1] == 'u' ? hex_value(s, in + 2, 4) : std::nullopt) {
      out += put_utf8(*u, &s[out]);
      in += 6;
    } else if (const auto b = hex_value(s, in + 1, 2)) {
      s[out++] = static_cast<char>(*b);
      in += 3;
    } else {
      s[out++] = s[in++];
    }
  }
  s.resize(out);
}

}  // namespace

void append_to_value(std::string& value, std::string_view more, size_t body_left) {
  // Doubling would leave each smaller buffer behind in the allocator, about
  // twice the value in all; a large value gets room for the rest of the body.
  if (value.size() + more.size() > value.capacity() && value.size() >= kLargeValue &&
      body_left >= more.size())
    value.reserve(value.size() + body_left);
  value += more;
}

void UrlencodedReader::feed(std::string_view piece) {
  const auto left = [&] { return body_size_ > fed_ ? body_size_ - fed_ : 0; };
  for (size_t amp; (amp = piece.find('&')) != std::string_view::npos;
       piece.remove_prefix(amp + 1), fed_ += amp + 1) {
    append_to_value(pending_, piece.substr(0, amp), left());
    end_field();
  }
  append_to_value(pending_, piece, left());
  fed_ += piece.size();
}

FieldList UrlencodedReader::finish() {
  end_field();
  return std::move(fields_);
}

void UrlencodedReader::end_field() {
  if (pending_.empty()) return;
  const size_t eq = pending_.find('=');
  std::string name = pending_.substr(0, eq);
  // The value keeps the field's buffer: only the name is copied out of it.
  std::string value = std::move(pending_);
  value.erase(0, eq == std::string::npos ? value.size() : eq + 1);
  pending_.clear();
  decode_in_place(name);
  decode_in_place(value);
  fields_.emplace_back(std::move(name), std::move(value));
}

FieldList parse_urlencoded(std::string_view text) {
  UrlencodedReader reader;
  reader.feed(text);
  return reader.finish();
}

FormBody::FormBody(std::string_view content_type, uint64_t content_length) {
  const size_t length = static_cast<size_t>(content_length);
  if (is_multipart(content_type)) {
    const std::string boundary = multipart_boundary(content_type);
    kind_ = boundary.empty() ? Kind::kBad : Kind::kMultipart;
    if (!boundary.empty()) multipart_ = std::make_unique<MultipartReader>(boundary, length);
  } else if (text::iequals(content_type.substr(0, kUrlencoded.size()), kUrlencoded)) {
    kind_ = Kind::kUrlencoded;
    urlencoded_ = std::make_unique<UrlencodedReader>(length);
  } else {
    kind_ = Kind::kOther;
  }
}

FormBody::~FormBody() = default;

bool FormBody::feed(std::string_view piece) {
  switch (kind_) {
    case Kind::kUrlencoded:
      urlencoded_->feed(piece);
      return true;
    case Kind::kMultipart:
      return multipart_->feed(piece);
    case Kind::kOther:
      return true;
    case Kind::kBad:
      return false;
  }
  return false;
}

std::optional<FieldList> FormBody::finish() {
  switch (kind_) {
    case Kind::kUrlencoded:
      return urlencoded_->finish();
    case Kind::kMultipart:
      if (!multipart_->complete()) return std::nullopt;
      return multipart_->finish();
    case Kind::kOther:
      return FieldList{};
    case Kind::kBad:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvo::host
