#include "host/multipart_reader.h"

#include <optional>

#include "base/text.h"
#include "host/form_reader.h"

namespace orvo::host {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A parameter's value after its "=": a quoted string or a token.
std::string parameter_value(std::string_view s) {
  s = text::trim(s);
  if (s.starts_with('"')) {
    const size_t end = s.find('"', 1);
    return std::string(s.substr(1, end == std::string_view::npos ? end : end - 1));
  }
  return std::string(text::trim(s.substr(0, s.find(';'))));
}

// Parameter `key` of a header value such as `form-data; name="a;b"`.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  bool quoted = false;
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == '"') quoted = !quoted;
    if (header[i] != ';' || quoted) continue;
    const std::string_view rest = header.substr(i + 1);
    const size_t eq = rest.find('=');
    if (eq != std::string_view::npos && text::iequals(text::trim(rest.substr(0, eq)), key))
      return parameter_value(rest.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace

std::string multipart_boundary(std::string_view content_type) {
  return parameter(content_type, "boundary").value_or("");
}

// The body is read as if it began with a line end, so that a boundary at its
// very start is found as every other one is: after a line end.
MultipartReader::MultipartReader(std::string_view boundary, size_t body_size)
    : delimiter_(std::string(kLineEnd) + "--" + std::string(boundary)),
      body_size_(body_size),
      held_(kLineEnd) {}

bool MultipartReader::feed(std::string_view piece) {
  fed_ += piece.size();
  if (state_ == State::kDone) return true;  // the epilogue
  if (state_ == State::kBad) return false;
  held_ += piece;
  for (bool more = true; more;) {
    switch (state_) {
      case State::kPreamble:
      case State::kContent:
        more = skip_to_boundary();
        break;
      case State::kAfterBoundary:
        more = after_boundary();
        break;
      case State::kHead:
        more = head_line();
        break;
      case State::kDone:
        held_.clear();
        at_ = 0;
        return true;
      case State::kBad:
        return false;
    }
  }
  held_.erase(0, at_);
  at_ = 0;
  return state_ != State::kBad;
}

FieldList MultipartReader::finish() {
  held_.clear();
  at_ = 0;
  return std::move(fields_);
}

bool MultipartReader::skip_to_boundary() {
  const size_t found = held_.find(delimiter_, at_);
  // Without a boundary, the last bytes may be the start of one: they wait.
  const size_t keep = delimiter_.size() - 1;
  const size_t end = found != std::string::npos  ? found
                     : held_.size() - at_ > keep ? held_.size() - keep
                                                 : at_;
  if (state_ == State::kContent && end > at_) {
    const size_t unread = body_size_ > fed_ ? body_size_ - fed_ : 0;
    append_to_value(fields_.back().second, std::string_view(held_).substr(at_, end - at_),
                    body_size_ ? unread + held_.size() - at_ : 0);
  }
  at_ = end;
  if (found == std::string::npos) return false;
  at_ += delimiter_.size();
  state_ = State::kAfterBoundary;
  padded_ = false;
  return true;
}

// A boundary is followed by "--" (the last one), or by optional spaces and a
// line end (a part's head follows).
bool MultipartReader::after_boundary() {
  std::string_view rest = std::string_view(held_).substr(at_);
  if (!padded_) {
    if (rest.empty() || rest == "-") return false;
    if (rest.starts_with("--")) {
      state_ = State::kDone;
      return true;
    }
  }
  const size_t padding = std::min(rest.find_first_not_of(" \t"), rest.size());
  padded_ = padded_ || padding > 0;
  at_ += padding;
  rest.remove_prefix(padding);
  if (rest.empty() || rest == "\r") return false;
  if (!rest.starts_with(kLineEnd)) {
    state_ = State::kBad;
    return false;
  }
  at_ += kLineEnd.size();
  state_ = State::kHead;
  head_scan_ = 0;
  return true;
}

bool MultipartReader::head_line() {
  const size_t end = held_.find(kLineEnd, at_ + head_scan_);
  if (end == std::string::npos) {
    // The last byte may be the "\r" of a line end whose "\n" comes next.
    head_scan_ = std::max(held_.size() - at_, size_t{1}) - 1;
    return false;
  }
  const std::string_view line = std::string_view(held_).substr(at_, end - at_);
  at_ = end + kLineEnd.size();
  head_scan_ = 0;
  if (line.empty()) {
    fields_.emplace_back(std::move(name_), "");
    name_.clear();
    state_ = State::kContent;
    return true;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    state_ = State::kBad;
    return false;
  }
  if (text::iequals(text::trim(line.substr(0, colon)), "Content-Disposition"))
    name_ = parameter(line.substr(colon + 1), "name").value_or("");
  return true;
}

}  // namespace orvo::host
