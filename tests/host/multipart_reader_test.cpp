// Reading multipart forms in pieces cut anywhere.
#include "host/multipart_reader.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orvo::host {
namespace {

// The defaults describe a body read without trouble, so a row for a well-formed one names its
// fields only, and `{}` means complete with no fields.
struct Read {
  bool fed = true, complete = true;
  FieldList fields;
  bool operator==(const Read&) const = default;
};

// GoogleTest finds this by its name and argument type, and prints both sides of a failed
// comparison with it.
void PrintTo(const Read& read, std::ostream* out) {
  *out << "fed " << read.fed << ", complete " << read.complete << ",";
  for (const auto& [name, value] : read.fields) *out << " [" << name << "]=[" << value << "]";
}

Read read_in(std::initializer_list<std::string_view> pieces) {
  MultipartReader reader("xY");
  Read read;
  // The feed call stands left of && on purpose: the other way round, a first refusal would skip
  // the later pieces, and a reader that recovers from malformed input would go unnoticed.
  for (std::string_view piece : pieces) read.fed = reader.feed(piece) && read.fed;
  read.complete = reader.complete();
  read.fields = reader.finish();
  return read;
}

// A part without a name becomes a field with an empty name. Fields finished before a malformed
// boundary are kept, as is a value cut off in the middle, but without the start of a delimiter
// behind it: "1\r\n--x" yields "1".
TEST(MultipartReader, ReadsEveryCutAsTheWholeBody) {
  // The length is given because the text starts with a zero byte. It also holds "\r\n--x", the
  // delimiter for "xY" short of one letter, which has to come back as part of the value.
  const std::string file("\x00\xff\r\n--x\r\n-", 10);
  const struct {
    std::string body;
    Read read;
  } cases[] = {
      {"--xY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--xY--\r\n",
       {.fields = {{"a", "1"}}}},
      // A preamble, a file, padding after a boundary, headers in any case, an epilogue.
      {"pre\r\n--xY  \r\ncontent-disposition: form-data; name=\"f\"; filename=\"a;b\"\r\n"
       "Content-Type: application/octet-stream\r\n\r\n" +
           file +
           "\r\n--xY\r\nContent-Disposition: form-data; filename=\"n\"; name=t\r\n\r\n"
           "\r\n\r\n--xY--epilogue\r\n--xY\r\n",
       {.fields = {{"f", file}, {"t", "\r\n"}}}},
      {"--xY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n\r\n--xY\r\n\r\nv\r\n--xY--",
       {.fields = {{"a", ""}, {"", "v"}}}},
      {"--xY--", {}},
      // Cut off: in a value, in a head, before the last boundary.
      {"--xY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--x",
       {.complete = false, .fields = {{"a", "1"}}}},
      {"--xY\r\nContent-Disp", {.complete = false, .fields = {}}},
      {"", {.complete = false, .fields = {}}},
      // Malformed: a head line that is no header, text after a boundary.
      {"--xY\r\nname\r\n\r\n1\r\n--xY--", {.fed = false, .complete = false, .fields = {}}},
      {"--xY\r\n\r\n1\r\n--xY --", {.fed = false, .complete = false, .fields = {{"", "1"}}}},
      {"--xY\r\n\r\n1\r\n--xYz\r\n\r\n2\r\n--xY--",
       {.fed = false, .complete = false, .fields = {{"", "1"}}}},
  };
  for (const auto& c : cases) {
    const std::string_view body = c.body;
    EXPECT_EQ(read_in({body}), c.read) << body;
    for (size_t cut = 0; cut <= body.size(); ++cut)
      EXPECT_EQ(read_in({body.substr(0, cut), body.substr(cut)}), c.read)
          << body << " cut at " << cut;
    MultipartReader bytes("xY");
    bool fed = true;
    for (char ch : body) fed = bytes.feed(std::string_view(&ch, 1)) && fed;
    // Braces evaluate from left to right, so complete() is asked before finish() takes the fields,
    // the same order as in read_in.
    EXPECT_EQ((Read{fed, bytes.complete(), bytes.finish()}), c.read) << body << " byte by byte";
  }
}

// The parameter name ignores case, quotes are removed while a semicolon inside them is kept, and a
// space after an unquoted value is dropped. A type without the parameter gives an empty string.
TEST(MultipartBoundary, IsTheParameterOfTheType) {
  const struct {
    const char* type;
    const char* boundary;
  } cases[] = {
      {"multipart/form-data; boundary=----WebKitFormBoundaryA1", "----WebKitFormBoundaryA1"},
      {"multipart/form-data;charset=utf-8; BOUNDARY=\"a b;c\"", "a b;c"},
      {"multipart/form-data; boundary=x ; charset=utf-8", "x"},
      {"multipart/form-data", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(multipart_boundary(c.type), c.boundary) << c.type;
}

}  // namespace
}  // namespace orvo::host
