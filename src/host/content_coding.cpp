#include "host/content_coding.h"

#include <optional>

#include "base/text.h"

namespace orvo::host {

namespace {

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A qvalue ("0", "0.5", "1.000") in thousandths; nullopt when malformed.
std::optional<int> weight_of(std::string_view q) {
  if (q.empty() || (q[0] != '0' && q[0] != '1')) return std::nullopt;
  int thousandths = (q[0] - '0') * 1000;
  if (q.size() == 1) return thousandths;
  if (q[1] != '.' || q.size() > 5) return std::nullopt;
  int scale = 100;
  for (const char c : q.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    thousandths += (c - '0') * scale;
    scale /= 10;
  }
  return thousandths <= 1000 ? std::optional(thousandths) : std::nullopt;
}

// The weight of one list element "coding;q=0.5;x=y" (1000 without a q); a
// malformed q counts as a refusal: nothing is sent that was not clearly asked for.
int weight_in(std::string_view params) {
  for (;;) {
    const size_t semi = params.find(';');
    const std::string_view param = trim_ows(params.substr(0, semi));
    const size_t eq = param.find('=');
    if (eq != std::string_view::npos && text::iequals(trim_ows(param.substr(0, eq)), "q"))
      return weight_of(trim_ows(param.substr(eq + 1))).value_or(0);
    if (semi == std::string_view::npos) return 1000;
    params.remove_prefix(semi + 1);
  }
}

// The weights a request gives, -1 where it names nothing that covers a coding.
struct Weights {
  int br = -1, gzip = -1, identity = -1, any = -1;
};

Weights weights_of(std::string_view list) {
  Weights w;
  for (;;) {
    const size_t comma = list.find(',');
    const std::string_view element = list.substr(0, comma);
    const size_t semi = element.find(';');
    const std::string_view name = trim_ows(element.substr(0, semi));
    const int weight = semi == std::string_view::npos ? 1000 : weight_in(element.substr(semi + 1));
    if (text::iequals(name, "br"))
      w.br = weight;
    else if (text::iequals(name, "gzip") || text::iequals(name, "x-gzip"))
      w.gzip = weight;
    else if (text::iequals(name, "identity"))
      w.identity = weight;
    else if (name == "*")
      w.any = weight;
    if (comma == std::string_view::npos) return w;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string_view coding_name(Coding coding) {
  switch (coding) {
    case Coding::gzip:
      return "gzip";
    case Coding::br:
      return "br";
    case Coding::identity:
      break;
  }
  return "";
}

CodingOrder codings_accepted(std::string_view accept_encoding) {
  CodingOrder result;
  if (trim_ows(accept_encoding).empty()) return result;
  const Weights w = weights_of(accept_encoding);
  const int br = w.br >= 0 ? w.br : w.any, gzip = w.gzip >= 0 ? w.gzip : w.any;
  // Identity that is not named stays acceptable but is wanted least; one
  // named with the same weight as a coding loses to it.
  auto add = [&](Coding coding, int weight) {
    if (weight > 0 && weight >= w.identity) result.order[result.count++] = coding;
  };
  if (br >= gzip) {
    add(Coding::br, br);
    add(Coding::gzip, gzip);
  } else {
    add(Coding::gzip, gzip);
    add(Coding::br, br);
  }
  return result;
}

bool compressible_type(std::string_view content_type) {
  const std::string_view type = trim_ows(content_type.substr(0, content_type.find(';')));
  if (type.size() > 5 && text::iequals(type.substr(0, 5), "text/")) return true;
  for (const char* text_type : {"application/javascript", "application/json", "application/xml",
                                "application/rss+xml", "application/atom+xml", "image/svg+xml"})
    if (text::iequals(type, text_type)) return true;
  return false;
}

}  // namespace orvo::host
