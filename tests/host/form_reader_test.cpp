// Decoding posted forms in pieces.
#include "host/form_reader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>

namespace orvo::host {
namespace {

TEST(UrlencodedReader, DecodesAsTheBrowserEncodes) {
  const struct {
    const char* text;
    FieldList fields;
  } cases[] = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=1&&a=2&", {{"a", "1"}, {"a", "2"}}},
      {"flag&x=", {{"flag", ""}, {"x", ""}}},
      {"=v", {{"", "v"}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"t=a+b%20c%2B%26%3D", {{"t", "a b c+&="}}},
      {"t=%E6%96%B0%e9%97%bb", {{"t", "新闻"}}},
      {"t=%u65B0%u0041%u00e9", {{"t", "新Aé"}}},
      {"t=%uD800x", {{"t", "x"}}},
      {"t=100%&u=%zz%4", {{"t", "100%"}, {"u", "%zz%4"}}},
      {"t=%u12&u=%u", {{"t", "%u12"}, {"u", "%u"}}},
      {"na%6De=%00x", {{"name", std::string("\0x", 2)}}},
  };
  // Broken escapes stay as they were written, so "%zz%4" comes back whole, while a lone surrogate
  // such as %uD800 yields nothing. %u65B0 is read as one character, and %00 gives a zero byte
  // inside the value.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_urlencoded(c.text), c.fields) << c.text;
    // Every cut of the text into two pieces, and the text byte by byte, read the same.
    const std::string_view text = c.text;
    // The bound includes the full length, so an empty first piece and an empty last piece are both
    // tried. A cut inside %u65B0 makes the reader carry the unfinished escape into the next feed.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      UrlencodedReader reader;
      reader.feed(text.substr(0, cut));
      reader.feed(text.substr(cut));
      EXPECT_EQ(reader.finish(), c.fields) << c.text << " cut at " << cut;
    }
    UrlencodedReader bytes;
    // Here the six characters of %u65B0 arrive in six separate feeds.
    for (char ch : text) bytes.feed(std::string_view(&ch, 1));
    EXPECT_EQ(bytes.finish(), c.fields) << c.text << " byte by byte";
  }
}

TEST(UrlencodedReader, AgreesWithTheLibrarysDecoder) {
  for (const char* value : {"a+b", "%41%4a%4A", "%u0041%u4e2d", "%", "%%41", "%u00", "+%2B+",
                            "%uD800", "%u07FF%u0080"}) {
    const FieldList fields = parse_urlencoded(std::string("v=") + value);
    // The values hold no ampersand, so one field is expected; without it the index below would be
    // out of range.
    ASSERT_EQ(fields.size(), 1u);
    // The second argument makes the library turn a plus into a space, as the reader does.
    EXPECT_EQ(fields[0].second, httplib::detail::decode_url(value, true)) << value;
  }
}

TEST(FormBody, ReadsEachType) {
  const std::string urlencoded = "a=1&b=x+y&a=2";
  // The same x+y is sent in both bodies: multipart keeps the plus, urlencoded reads it as a space.
  const std::string multipart =
      "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
      "--b\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nx+y\r\n--b--\r\n";
  const struct {
    const char* type;
    std::string body;
    std::optional<FieldList> fields;  // nullopt: refused
  } cases[] = {
      {"application/x-www-form-urlencoded; charset=utf-8", urlencoded,
       FieldList{{"a", "1"}, {"b", "x y"}, {"a", "2"}}},
      {"Application/X-WWW-Form-Urlencoded", urlencoded,
       FieldList{{"a", "1"}, {"b", "x y"}, {"a", "2"}}},
      {"multipart/form-data; boundary=b", multipart, FieldList{{"a", "1"}, {"b", "x+y"}}},
      {"Multipart/Form-Data; boundary=\"b\"", multipart, FieldList{{"a", "1"}, {"b", "x+y"}}},
      {"text/plain", urlencoded, FieldList{}},
      // Cut off before its last boundary, of another boundary, without one.
      {"multipart/form-data; boundary=b", multipart.substr(0, 60), std::nullopt},
      {"multipart/form-data; boundary=c", multipart, std::nullopt},
      {"multipart/form-data", multipart, std::nullopt},
  };
  // An unknown type such as text/plain gives an empty list and is not refused. The body cut at 60
  // bytes stops three letters into the second part's header, so its closing boundary never comes.
  for (const auto& c : cases) {
    // In pieces of 4 bytes, as a slow connection hands them over.
    FormBody form(c.type, c.body.size());
    bool fed = true;
    // Pieces of 4 bytes split boundaries and headers between calls. The loop stops at the first
    // refusal.
    for (size_t at = 0; at < c.body.size() && fed; at += 4)
      fed = form.feed(std::string_view(c.body).substr(at, 4));
    // A refusal may come from feed or only from finish; both end as nullopt, and finish is not
    // called once feed has refused.
    const std::optional<FieldList> read = fed ? form.finish() : std::nullopt;
    EXPECT_EQ(read, c.fields) << c.type;
  }
}

}  // namespace
}  // namespace orvo::host
