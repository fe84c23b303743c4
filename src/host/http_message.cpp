/*
 * Looks up and edits header fields, derives a request's query and body length from them and the
 * target, and builds answers. Fields stay in one vector in sending order, so a name may repeat,
 * and each lookup walks it from the front. An answer's body is a list of pieces, each with its own
 * text or a range of shared bytes or of a file.
 */
#include "host/http_message.h"

#include <algorithm>

#include "base/text.h"

namespace orvo::host {

void HeaderList::add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

// The new field goes to the end, wherever the old one stood. The name must not view into this
// list, because the erase comes before the name is copied.
void HeaderList::set(std::string_view name, std::string value) {
  erase(name);
  fields_.emplace_back(std::string(name), std::move(value));
}

void HeaderList::erase(std::string_view name) {
  std::erase_if(fields_, [&](const Field& f) { return text::iequals(f.first, name); });
}

bool HeaderList::has(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const Field& f) { return text::iequals(f.first, name); });
}

std::string HeaderList::get(std::string_view name) const {
  return get(name, 0);
}

// Only a matching name reaches the decrement: with index 1, the first match leaves 0 and the
// second is returned.
std::string HeaderList::get(std::string_view name, size_t index) const {
  for (const Field& f : fields_)
    if (text::iequals(f.first, name) && index-- == 0) return f.second;
  return "";
}

size_t HeaderList::count(std::string_view name) const {
  return static_cast<size_t>(std::count_if(fields_.begin(), fields_.end(), [&](const Field& f) {
    return text::iequals(f.first, name);
  }));
}

// Unlike `get`, this tells an absent field from an empty one.
std::optional<std::string> HeaderList::joined(std::string_view name) const {
  std::optional<std::string> list;
  for (const Field& f : fields_) {
    if (!text::iequals(f.first, name)) continue;
    if (list)
      *list += ", " + f.second;
    else
      list = f.second;
  }
  return list;
}

// The view points into `target`, so it is good only while that string is unchanged.
std::string_view HttpRequest::query() const {
  const size_t q = target.find('?');
  return q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
}

bool HttpRequest::has_body() const {
  return headers.has("Transfer-Encoding") || content_length() > 0;
}

uint64_t HttpRequest::content_length() const {
  // The server lets only one Content-Length of digits through.
  const std::string v = headers.get("Content-Length");
  // "120" is read as 1, 12, 120; an absent field gives "", which leaves 0.
  uint64_t n = 0;
  for (const char c : v) n = n * 10 + static_cast<uint64_t>(c - '0');
  return n;
}

AnswerPiece AnswerPiece::of_text(std::string text) {
  AnswerPiece p;
  p.text = std::move(text);
  return p;
}

AnswerPiece AnswerPiece::of_held(std::shared_ptr<const std::string> bytes, uint64_t offset,
                                 uint64_t length) {
  AnswerPiece p;
  p.held = std::move(bytes);
  p.offset = offset;
  p.length = length;
  return p;
}

AnswerPiece AnswerPiece::of_file(std::shared_ptr<const FileHandle> file, uint64_t offset,
                                 uint64_t length) {
  AnswerPiece p;
  p.file = std::move(file);
  p.offset = offset;
  p.length = length;
  return p;
}

// Counts `body` alone; what a `stream` will bring is not in it.
uint64_t HttpAnswer::body_size() const {
  uint64_t n = 0;
  for (const AnswerPiece& p : body) n += p.size();
  return n;
}

HttpAnswer HttpAnswer::text(int status, std::string body, std::string content_type) {
  HttpAnswer a;
  a.status = status;
  a.headers.add("Content-Type", std::move(content_type));
  a.body.push_back(AnswerPiece::of_text(std::move(body)));
  return a;
}

HttpAnswer HttpAnswer::redirect(int status, std::string location) {
  HttpAnswer a;
  a.status = status;
  a.headers.add("Location", std::move(location));
  return a;
}

}  // namespace orvo::host
