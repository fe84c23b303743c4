/*
 * The script escaper and the two encoders walk their input once, byte by byte, and build a new
 * string, writing nearly every byte that may not appear raw as a prefix and two hex digits through
 * one shared helper. They differ in the bytes they pick out and in the prefix. The link check
 * changes no characters: it reads the scheme in a normalised form and returns either the whole
 * address or a lone "#".
 */
#include "base/escape.h"

#include "base/text.h"

namespace orvo::text {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

std::string hex_byte(std::string_view prefix, char c) {
  // Without the cast, a byte from 0x80 up would be negative where char is signed, and the shift
  // would index before kHex. 0xE9 gives the digits 14 and 9, so "%" becomes "%E9".
  const auto b = static_cast<unsigned char>(c);
  return std::string(prefix) + kHex[b >> 4] + kHex[b & 0xF];
}

bool control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

bool ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// The scheme of an address as a browser reads it: leading blanks and control characters
// dropped, tabs and line breaks inside ignored. "" when the address has none.
std::string scheme_of(std::string_view url) {
  size_t i = 0;
  while (i < url.size() && static_cast<unsigned char>(url[i]) <= 0x20) ++i;
  std::string scheme;
  for (; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') return scheme;
    const bool fits = ascii_letter(c) ||
                      (!scheme.empty() && (ascii_digit(c) || c == '+' || c == '-' || c == '.'));
    // A character that no scheme may hold, met before any colon, means there is no scheme: in
    // "a/b:c" the slash ends the search.
    if (!fits) return "";
    scheme += lower(c);
  }
  return "";
}

}  // namespace

std::string escape_js_string(std::string_view s) {
  constexpr std::string_view kLineSeparator = "\xE2\x80\xA8", kParagraphSeparator = "\xE2\x80\xA9";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Line terminators for older script engines: a raw one ends the string literal.
    if (s.substr(i, 3) == kLineSeparator || s.substr(i, 3) == kParagraphSeparator) {
      out += s.substr(i, 3) == kLineSeparator ? "\\u2028" : "\\u2029";
      // The loop's own step takes the third byte of the separator.
      i += 2;
    } else if (c == '\\') {
      out += "\\\\";
    } else if (control(c) || c == '\'' || c == '"' || c == '<' || c == '>' || c == '&' ||
               c == '`') {
      out += hex_byte("\\x", c);
    } else {
      out += c;
    }
  }
  return out;
}

std::string escape_js_in_attribute(std::string_view s) {
  return escape_html(escape_js_string(s));
}

std::string encode_link_component(std::string_view s) {
  constexpr std::string_view kEncoded = "%&+=#?\"'<>\\`";
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (control(c) || kEncoded.find(c) != std::string_view::npos)
      out += hex_byte("%", c);
    else
      out += c;
  }
  return out;
}

std::string encode_url_component(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (ascii_letter(c) || ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~')
      out += c;
    else
      out += hex_byte("%", c);
  }
  return out;
}

std::string link_address(std::string_view url) {
  const std::string scheme = scheme_of(url);
  const bool safe = scheme.empty() || scheme == "http" || scheme == "https" || scheme == "ftp" ||
                    scheme == "mailto";
  return safe ? std::string(url) : "#";
}

}  // namespace orvo::text
