// Where a request comes from, as its headers tell: the site whose page sent
// it, whether the browser reached us over HTTPS, and its cookies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace httplib {
struct Request;
}  // namespace httplib

namespace orvo::host {

// The administration page acts with the administrator's session, so a form
// or link on another site must not reach it: when the browser names where the
// request comes from (`Origin`, `Referer`, `Sec-Fetch-Site`), that must be
// this site. Requests that name nothing (a typed address, a bookmark) pass.
bool from_this_site(const httplib::Request& req);

// How the host learns that browsers reach it over HTTPS.
struct HttpsSettings {
  bool behind_https = false;                 // every request came over HTTPS
  std::vector<std::string> trusted_proxies;  // peers whose X-Forwarded-Proto counts
};

// True for an IPv4 or IPv6 address in text form.
bool is_ip_address(const std::string& text);

// True when the request came over HTTPS: always behind HTTPS, else when a
// trusted proxy says so; the header from anyone else is ignored.
bool over_https(const httplib::Request& req, const HttpsSettings& settings);

// The value of a cookie of the request; "" when absent.
std::string cookie_value(const httplib::Request& req, std::string_view name);

}  // namespace orvo::host
