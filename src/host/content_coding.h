// The content codings the host sends static files in, which of them a
// request's `Accept-Encoding` takes (RFC 9110 12.5.3: q-values, q=0 refuses,
// "*" for any coding not named), and which types are worth compressing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvo::host {

enum class Coding { identity, gzip, br };

// The Content-Encoding value: "gzip", "br"; "" for identity.
std::string_view coding_name(Coding coding);

// The compressed codings to try, most wanted first; identity (the file as it
// is) after them. A coding refused, or weighed below an identity named
// explicitly, is left out. Between equal weights br goes first: smaller.
struct CodingOrder {
  std::array<Coding, 2> order{};
  size_t count = 0;
};

// `accept_encoding`: the field's value, every line of it joined by ", "; ""
// when the request had none (then nothing is compressed).
CodingOrder codings_accepted(std::string_view accept_encoding);

// Text of the site (pages, style sheets, scripts, feeds, JSON, plain text,
// SVG), by its Content-Type; images and archives are compressed already.
bool compressible_type(std::string_view content_type);

}  // namespace orvo::host
