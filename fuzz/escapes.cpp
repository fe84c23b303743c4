// The escapers of values written into pages and headers. Whatever the value,
// its escaped text cannot close the context it lands in (no quote, angle
// bracket or line break a browser would act on), and reads back as the value.
#include <re2/re2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/escape.h"
#include "base/text.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;
namespace text = orvo::text;

std::optional<unsigned> hex(std::string_view s, size_t at, size_t digits) {
  if (at + digits > s.size()) return std::nullopt;
  unsigned v = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const char c = s[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

bool control(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// The five entities `escape_html` writes, decoded; nullopt for a raw
// character that would end an attribute or start a tag, or another "&".
std::optional<std::string> html_decoded(std::string_view s) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '<' || c == '>' || c == '"' || c == '\'') return std::nullopt;
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    bool known = false;
    for (const auto& [entity, plain] : kEntities) {
      if (s.substr(i, entity.size()) != entity) continue;
      out += plain;
      i += entity.size();
      known = true;
      break;
    }
    if (!known) return std::nullopt;
  }
  return out;
}

// The value of a JavaScript string literal body, read as a script engine
// reads it; nullopt when a character in it could end the literal, the
// script element or the line ("\\" ends nothing: each one starts an escape).
std::optional<std::string> js_decoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (s.substr(i, 3) == "\xE2\x80\xA8" || s.substr(i, 3) == "\xE2\x80\xA9") return std::nullopt;
    if (control(c) || c == '\'' || c == '"' || c == '<' || c == '>' || c == '`')
      return std::nullopt;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return std::nullopt;
    const char kind = s[i + 1];
    if (kind == '\\') {
      out += '\\';
      i += 2;
    } else if (const auto b = kind == 'x' ? hex(s, i + 2, 2) : std::nullopt) {
      out += static_cast<char>(*b);
      i += 4;
    } else if (const auto u = kind == 'u' ? hex(s, i + 2, 4) : std::nullopt) {
      if (*u != 0x2028 && *u != 0x2029) return std::nullopt;
      out += *u == 0x2028 ? "\xE2\x80\xA8" : "\xE2\x80\xA9";
      i += 6;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Percent-decoded; nullopt for a "%" that starts no code or a character
// outside `allowed`.
template <typename Allowed>
std::optional<std::string> percent_decoded(std::string_view s, Allowed allowed) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '%') {
      const auto b = hex(s, i + 1, 2);
      if (!b) return std::nullopt;
      out += static_cast<char>(*b);
      i += 3;
    } else if (allowed(s[i])) {
      out += s[i++];
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The scheme a browser sees: leading blanks and controls dropped, tabs and
// line breaks anywhere removed, lower-cased; "" for none.
std::string browser_scheme(std::string_view url) {
  std::string cleaned;
  size_t i = 0;
  while (i < url.size() && static_cast<unsigned char>(url[i]) <= 0x20) ++i;
  for (; i < url.size(); ++i)
    if (url[i] != '\t' && url[i] != '\n' && url[i] != '\r') cleaned += url[i];
  static const RE2 kScheme("([A-Za-z][A-Za-z0-9+.\\-]*):.*", RE2::Latin1);
  std::string scheme;
  if (!RE2::FullMatch(cleaned, kScheme, &scheme)) return "";
  return text::to_lower(scheme);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);

  expect(html_decoded(text::escape_html(value)) == value,
         "HTML-escaped text holds no quote or angle bracket and reads back as the value");
  const std::string js = text::escape_js_string(value);
  expect(js_decoded(js) == value,
         "a JavaScript string body cannot end its literal and reads back as the value");
  const auto attribute = html_decoded(text::escape_js_in_attribute(value));
  expect(attribute == js,
         "a script in an attribute holds no quote or angle bracket, and is the script string");

  const auto link_safe = [](char c) {
    return !control(c) && std::string_view("&+=#?\"'<>\\`").find(c) == std::string_view::npos;
  };
  expect(percent_decoded(text::encode_link_component(value), link_safe) == value,
         "a link component cannot end its value or attribute and reads back as the value");
  const auto unreserved = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
  };
  expect(percent_decoded(text::encode_url_component(value), unreserved) == value,
         "a header URL component holds unreserved characters and codes only");

  const std::string link = text::link_address(value);
  const std::string scheme = browser_scheme(value);
  const bool safe = scheme.empty() || scheme == "http" || scheme == "https" || scheme == "ftp" ||
                    scheme == "mailto";
  expect(link == (safe ? value : "#"), "a link keeps its address only when it cannot run code");
  return 0;
}
