// Where a request comes from, as its headers tell: the site whose page sent
// it, the client's address, whether the browser reached us over HTTPS, and
// its cookies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/http_message.h"

namespace orvo::host {

// The administration page acts with the administrator's session, so a form
// or link on another site must not reach it: when the browser names where the
// request comes from (`Origin`, `Referer`, `Sec-Fetch-Site`), that must be
// this site. Requests that name nothing (a typed address, a bookmark) pass.
bool from_this_site(const HttpRequest& req);

// An address's origin as browsers write it in `Origin`: the scheme and the
// host in lower case, the port unless it is the scheme's default
// ("HTTP://Admin.Example:80/x" gives "http://admin.example"). nullopt for
// anything but an http or https address with a host.
std::optional<std::string> origin_of(std::string_view address);

// The console acts with its user's session, and a page of another origin,
// even one of this site (another port, the public pages), must not make it
// act: true when the browser says nothing else. `Sec-Fetch-Site`, when sent,
// is "same-origin" or "none" (typed, a bookmark); `Origin` and `Referer`,
// when sent, name `own_origin`, or when that is "" the host of the request.
bool from_own_origin(const HttpRequest& req, const std::string& own_origin);

// True when the request was sent to `origin` (see `origin_of`): its Host
// header names that origin's host and port.
bool addressed_to(const HttpRequest& req, const std::string& origin);

// How the host learns that browsers reach it over HTTPS, and who they are.
struct HttpsSettings {
  bool behind_https = false;  // every request came over HTTPS
  // Peers whose X-Forwarded-Proto and X-Forwarded-For count.
  std::vector<std::string> trusted_proxies;
};

// True for an IPv4 or IPv6 address in text form.
bool is_ip_address(const std::string& text);

// True when the request came over HTTPS: always behind HTTPS, else when a
// trusted proxy says so; the header from anyone else is ignored.
bool over_https(const HttpRequest& req, const HttpsSettings& settings);

// The address of the client that sent the request: the peer's, unless the
// peer is a trusted proxy; then the rightmost hop of X-Forwarded-For that is
// not a trusted proxy (the hops left of it are whatever the client wrote).
// A hop that is not an address ends the walk at the proxy that reported it.
std::string client_address(const HttpRequest& req, const std::vector<std::string>& trusted_proxies);

// The value of a cookie of the request; "" when absent.
std::string cookie_value(const HttpRequest& req, std::string_view name);

}  // namespace orvo::host
