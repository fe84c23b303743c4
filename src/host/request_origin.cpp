#include "host/request_origin.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"

namespace orvo::host {

namespace {

// The host and port of an absolute address ("http://host:port/path"), or "".
std::string authority_of(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return "";
  address.remove_prefix(scheme + 3);
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

// An address in its binary form, so that "::1" and "0:0::1" compare equal.
std::optional<std::array<unsigned char, 16>> binary_address(const std::string& text) {
  std::array<unsigned char, 16> bytes{};
  if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) return bytes;
  // IPv4 as the IPv4-mapped IPv6 address, as a dual-stack socket reports it.
  bytes[10] = bytes[11] = 0xFF;
  if (::inet_pton(AF_INET, text.c_str(), bytes.data() + 12) == 1) return bytes;
  return std::nullopt;
}

bool same_address(const std::string& a, const std::string& b) {
  const auto x = binary_address(a), y = binary_address(b);
  return x && y && *x == *y;
}

bool trusted_peer(const std::vector<std::string>& proxies, const std::string& peer) {
  return std::any_of(proxies.begin(), proxies.end(),
                     [&](const std::string& proxy) { return same_address(proxy, peer); });
}

// Every hop of every X-Forwarded-For line, in the order the proxies added them.
std::vector<std::string> forwarded_hops(const HttpRequest& req) {
  std::vector<std::string> hops;
  const size_t lines = req.headers.count("X-Forwarded-For");
  for (size_t i = 0; i < lines; ++i)
    for (const std::string& hop : text::split(req.headers.get("X-Forwarded-For", i), ','))
      hops.emplace_back(text::trim(hop));
  return hops;
}

bool fetch_site_is_own(const HttpRequest& req) {
  if (!req.headers.has("Sec-Fetch-Site")) return true;
  const std::string site = req.headers.get("Sec-Fetch-Site");
  return text::iequals(site, "same-origin") || text::iequals(site, "none");
}

// Whether the address in `header` is of the console's origin.
bool names_own_origin(const HttpRequest& req, const char* header, const std::string& own_origin) {
  const std::string address = req.headers.get(header);
  if (own_origin.empty()) return text::iequals(authority_of(address), req.headers.get("Host"));
  return origin_of(address) == own_origin;
}

}  // namespace

bool is_ip_address(const std::string& text) {
  return binary_address(text).has_value();
}

bool from_this_site(const HttpRequest& req) {
  if (text::iequals(req.headers.get("Sec-Fetch-Site"), "cross-site")) return false;
  const std::string host = req.headers.get("Host");
  for (const char* header : {"Origin", "Referer"}) {
    if (!req.headers.has(header)) continue;
    if (!text::iequals(authority_of(req.headers.get(header)), host)) return false;
  }
  return true;
}

std::optional<std::string> origin_of(std::string_view address) {
  const size_t colon = address.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = text::to_lower(address.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string host = text::to_lower(authority_of(address));
  // A user name before the host is no part of an origin, and a trick to hide one.
  if (host.empty() || host.find('@') != std::string::npos) return std::nullopt;
  const std::string default_port = scheme == "http" ? ":80" : ":443";
  if (host.size() > default_port.size() && host.ends_with(default_port))
    host.resize(host.size() - default_port.size());
  return scheme + "://" + host;
}

bool from_own_origin(const HttpRequest& req, const std::string& own_origin) {
  if (!fetch_site_is_own(req)) return false;
  for (const char* header : {"Origin", "Referer"})
    if (req.headers.has(header) && !names_own_origin(req, header, own_origin)) return false;
  return true;
}

bool addressed_to(const HttpRequest& req, const std::string& origin) {
  const size_t colon = origin.find("://");
  const std::string host = req.headers.get("Host");
  // Only a host and port: nothing that would end the authority early.
  if (colon == std::string::npos || host.find_first_of("/?#@\\") != std::string::npos) return false;
  return origin_of(origin.substr(0, colon + 3) + host) == origin;
}

bool over_https(const HttpRequest& req, const HttpsSettings& settings) {
  if (settings.behind_https) return true;
  if (!trusted_peer(settings.trusted_proxies, req.remote_addr)) return false;
  // A chain of proxies lists the protocols from the client's side first.
  const std::string proto = req.headers.get("X-Forwarded-Proto");
  return text::iequals(text::trim(std::string_view(proto).substr(0, proto.find(','))), "https");
}

std::string client_address(const HttpRequest& req,
                           const std::vector<std::string>& trusted_proxies) {
  std::string client = req.remote_addr;
  if (!trusted_peer(trusted_proxies, client)) return client;
  const std::vector<std::string> hops = forwarded_hops(req);
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    // Anything but an address could be made up to share or dodge a record.
    if (!is_ip_address(*hop)) break;
    client = *hop;
    if (!trusted_peer(trusted_proxies, client)) break;
  }
  return client;
}

std::string cookie_value(const HttpRequest& req, std::string_view name) {
  for (const std::string& part : text::split(req.headers.get("Cookie"), ';')) {
    const std::string_view kv = text::trim(part);
    const size_t eq = kv.find('=');
    if (eq != std::string_view::npos && kv.substr(0, eq) == name)
      return std::string(kv.substr(eq + 1));
  }
  return "";
}

}  // namespace orvo::host
