#include "host/static_answer.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "host/byte_ranges.h"
#include "host/cache_policy.h"
#include "host/conditional_get.h"
#include "host/content_coding.h"

namespace orvo::host {

namespace {

using namespace std::chrono_literals;

// What every answer about the file goes by, worked out once.
struct FileFacts {
  std::string etag;
  std::string_view last_modified_text;       // made beforehand; "" when not
  std::optional<std::time_t> last_modified;  // nullopt: too new to be dated
  std::string type;
  bool compressible = false;
  uint64_t size = 0;
};

FileFacts facts_of(const StaticFile& file, std::chrono::nanoseconds now) {
  FileFacts facts;
  facts.etag =
      file.contents && !file.contents->etag.empty() ? file.contents->etag : etag_of(file.stamp);
  if (file.contents) facts.last_modified_text = file.contents->last_modified;
  // A date of the second that is still running would also be the date of a
  // change later in it: such a copy must not be asked about by its date.
  if (now - file.stamp.mtime >= 1s)
    facts.last_modified =
        std::chrono::duration_cast<std::chrono::seconds>(file.stamp.mtime).count();
  facts.type = file.contents && !file.contents->content_type.empty() ? file.contents->content_type
                                                                     : content_type_of(file.path);
  facts.compressible = compressible_type(facts.type);
  // What was read: a file that changed while it was read is sent as read.
  facts.size = file.contents ? file.contents->bytes.size() : static_cast<uint64_t>(file.stamp.size);
  return facts;
}

// The value of a field without a copy when it came on one line, as it
// nearly always does; the lines joined into `joined` otherwise. nullopt
// when absent.
std::optional<std::string_view> field_of(const HeaderList& headers, std::string_view name,
                                         std::optional<std::string>& joined) {
  const HeaderList::Field* first = nullptr;
  for (const HeaderList::Field& field : headers.fields()) {
    if (!text::iequals(field.first, name)) continue;
    if (first) return *(joined = headers.joined(name));
    first = &field;
  }
  if (!first) return std::nullopt;
  return std::string_view(first->second);
}

// The bytes as one piece that shares ownership of the file they are kept
// with: never copied, alive as long as the answer.
AnswerPiece held_piece(const std::shared_ptr<const CachedFile>& file, const std::string& bytes,
                       uint64_t offset, uint64_t length) {
  return AnswerPiece::of_held(std::shared_ptr<const std::string>(file, &bytes), offset, length);
}

AnswerPiece file_piece(const StaticFile& file, uint64_t offset, uint64_t length) {
  if (file.contents) return held_piece(file.contents, file.contents->bytes, offset, length);
  return AnswerPiece::of_file(file.handle, offset, length);
}

void append_number(std::string& out, uint64_t n) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

std::string content_range(const ByteRange& range, uint64_t size) {
  std::string text = "bytes ";
  append_number(text, range.first);
  text += '-';
  append_number(text, range.last);
  text += '/';
  append_number(text, size);
  return text;
}

// Unlikely in the file's bytes, and the same for every answer of one
// version of it.
std::string boundary_of(const FileStamp& stamp) {
  uint64_t h = static_cast<uint64_t>(stamp.ino) * 0x9E3779B97F4A7C15ull;
  for (const uint64_t part : {static_cast<uint64_t>(stamp.mtime.count()),
                              static_cast<uint64_t>(stamp.size), static_cast<uint64_t>(stamp.dev)})
    h = (h ^ part) * 0xBF58476D1CE4E5B9ull, h ^= h >> 31;
  char text[40];
  std::snprintf(text, sizeof text, "orvo-range-%016llx", static_cast<unsigned long long>(h));
  return text;
}

// ETag, Last-Modified, Cache-Control and Vary: on a 304 as on the 200.
void add_validators(HeaderList& headers, const HttpRequest& request, const StaticFile& file,
                    const FileFacts& facts) {
  headers.add("ETag", facts.etag);
  if (facts.last_modified)
    headers.add("Last-Modified", facts.last_modified_text.empty()
                                     ? http_date(*facts.last_modified)
                                     : std::string(facts.last_modified_text));
  headers.add("Cache-Control", cache_control_of(request.path, file.path));
  if (facts.compressible) headers.add("Vary", "Accept-Encoding");
}

bool unchanged_for_browser(const HttpRequest& request, const FileFacts& facts) {
  Conditions conditions{request.headers.joined("If-None-Match"), std::nullopt};
  if (facts.last_modified && request.headers.has("If-Modified-Since"))
    conditions.if_modified_since = request.headers.get("If-Modified-Since");
  return not_modified(conditions, facts.etag, facts.last_modified.value_or(0));
}

// The ranges a GET asks for; whole_file when it asks for none, or for
// ranges of a version of the file that is not this one.
ByteRanges ranges_asked(const HttpRequest& request, const FileFacts& facts) {
  if (!request.is("GET")) return {};
  std::optional<std::string> joined_range, joined_if_range;
  const auto range = field_of(request.headers, "Range", joined_range);
  if (!range) return {};
  const auto if_range = field_of(request.headers, "If-Range", joined_if_range);
  if (if_range && !if_range_holds(*if_range, facts.etag, facts.last_modified)) return {};
  return byte_ranges_of(*range, facts.size);
}

void answer_one_range(HttpAnswer& answer, const StaticFile& file, const FileFacts& facts,
                      const ByteRange& range) {
  answer.status = 206;
  answer.headers.add("Content-Type", facts.type);
  answer.headers.add("Content-Range", content_range(range, facts.size));
  answer.body.push_back(file_piece(file, range.first, range.length()));
}

// RFC 9110 14.6: each part a head of its own, the bytes, and a closing
// delimiter after the last.
void answer_parts(HttpAnswer& answer, const StaticFile& file, const FileFacts& facts,
                  std::span<const ByteRange> ranges) {
  const std::string boundary = boundary_of(file.stamp);
  answer.status = 206;
  answer.headers.add("Content-Type", "multipart/byteranges; boundary=" + boundary);
  answer.body.reserve(2 * ranges.size() + 1);
  for (const ByteRange& range : ranges) {
    std::string head = answer.body.empty() ? "--" : "\r\n--";
    head += boundary;
    head += "\r\nContent-Type: ";
    head += facts.type;
    head += "\r\nContent-Range: ";
    head += content_range(range, facts.size);
    head += "\r\n\r\n";
    answer.body.push_back(AnswerPiece::of_text(std::move(head)));
    answer.body.push_back(file_piece(file, range.first, range.length()));
  }
  answer.body.push_back(AnswerPiece::of_text("\r\n--" + boundary + "--\r\n"));
}

void answer_unsatisfiable(HttpAnswer& answer, const FileFacts& facts) {
  answer.status = 416;
  answer.headers.add("Content-Type", "text/plain");
  std::string range = "bytes */";
  append_number(range, facts.size);
  answer.headers.add("Content-Range", std::move(range));
  answer.body.push_back(AnswerPiece::of_text("Range not satisfiable\n"));
}

// A compressed form, made once and kept with the cached file; only for
// files the cache keeps, whose forms serve the requests after this one too.
void answer_whole(HttpAnswer& answer, const HttpRequest& request, const StaticFile& file,
                  const FileFacts& facts) {
  answer.headers.add("Content-Type", facts.type);
  if (file.kept && file.contents && facts.compressible) {
    std::optional<std::string> joined;
    const auto accepted = field_of(request.headers, "Accept-Encoding", joined);
    const CodingOrder order = codings_accepted(accepted.value_or(""));
    for (size_t i = 0; i < order.count; ++i)
      if (const std::string* form = file.contents->in_coding(order.order[i])) {
        answer.headers.add("Content-Encoding", std::string(coding_name(order.order[i])));
        answer.body.push_back(held_piece(file.contents, *form, 0, form->size()));
        return;
      }
  }
  answer.body.push_back(file_piece(file, 0, facts.size));
}

}  // namespace

HttpAnswer static_answer(const HttpRequest& request, const StaticFile& file,
                         std::chrono::nanoseconds now) {
  const FileFacts facts = facts_of(file, now);
  HttpAnswer answer;
  answer.headers.reserve(10);
  add_validators(answer.headers, request, file, facts);
  if (unchanged_for_browser(request, facts)) {
    answer.status = 304;
    return answer;
  }
  answer.headers.add("Accept-Ranges", "bytes");
  const ByteRanges ranges = ranges_asked(request, facts);
  switch (ranges.outcome) {
    case ByteRanges::Outcome::ranges:
      if (ranges.count == 1)
        answer_one_range(answer, file, facts, ranges.list[0]);
      else
        answer_parts(answer, file, facts, ranges.ranges());
      break;
    case ByteRanges::Outcome::unsatisfiable:
      answer_unsatisfiable(answer, facts);
      break;
    case ByteRanges::Outcome::whole_file:
      answer_whole(answer, request, file, facts);
      break;
  }
  return answer;
}

HttpAnswer static_answer(const HttpRequest& request, const StaticFile& file) {
  return static_answer(request, file,
                       std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch()));
}

}  // namespace orvo::host
