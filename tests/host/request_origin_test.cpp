// Where a request comes from: same-site checks and HTTPS detection.
#include "host/request_origin.h"

#include <gtest/gtest.h>

namespace orvo::host {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Builds a request as the host would see it: `peer` is the address of the connection itself, which
// no header can change. Headers are added one by one, so a name may be given more than once.
HttpRequest request(const std::string& peer, const Headers& headers) {
  HttpRequest req;
  req.remote_addr = peer;
  for (const auto& [name, value] : headers) req.headers.add(name, value);
  return req;
}

TEST(RequestOrigin, OverHttpsWhenBehindItOrWhenATrustedProxySaysSo) {
  // The first member says that the server stands behind HTTPS whatever the peer, the second lists
  // the proxies whose header is believed. The cases hold references to these three, so they must
  // outlive the table.
  const HttpsSettings plain, behind{true, {}}, proxied{false, {"127.0.0.1", "2001:db8::7"}};
  const struct {
    const char* name;
    const HttpsSettings& settings;
    std::string peer;
    const char* proto;  // nullptr: no X-Forwarded-Proto
    bool https;
  } cases[] = {
      {"plain", plain, "127.0.0.1", nullptr, false},
      {"plain ignores the header", plain, "127.0.0.1", "https", false},
      {"behind HTTPS", behind, "192.0.2.9", nullptr, true},
      {"trusted proxy, https", proxied, "127.0.0.1", "https", true},
      {"trusted proxy, letter case", proxied, "127.0.0.1", "HTTPS", true},
      {"trusted proxy, a chain", proxied, "127.0.0.1", " https , http", true},
      {"trusted proxy, http", proxied, "127.0.0.1", "http", false},
      {"trusted proxy, no header", proxied, "127.0.0.1", nullptr, false},
      {"trusted proxy as IPv4-mapped", proxied, "::ffff:127.0.0.1", "https", true},
      {"trusted IPv6 proxy, other spelling", proxied, "2001:db8:0::7", "https", true},
      {"another peer", proxied, "127.0.0.2", "https", false},
      {"an unreadable peer", proxied, "", "https", false},
  };
  for (const auto& c : cases) {
    Headers headers;
    // A null proto sends no header at all, which is a different case from a header with some
    // value.
    if (c.proto) headers.emplace_back("X-Forwarded-Proto", c.proto);
    EXPECT_EQ(over_https(request(c.peer, headers), c.settings), c.https) << c.name;
  }
}

TEST(RequestOrigin, TheClientIsTheRightmostHopThatIsNotATrustedProxy) {
  const std::vector<std::string> none, proxies{"127.0.0.1", "10.0.0.2"};
  const struct {
    const char* name;
    const std::vector<std::string>& trusted;
    std::string peer;
    std::vector<std::string> forwarded;  // X-Forwarded-For lines
    std::string client;
  } cases[] = {
      {"no proxy", none, "192.0.2.1", {}, "192.0.2.1"},
      {"an untrusted peer's header is ignored", none, "192.0.2.1", {"198.51.100.7"}, "192.0.2.1"},
      {"another peer's header is ignored", proxies, "192.0.2.1", {"198.51.100.7"}, "192.0.2.1"},
      {"a trusted proxy without the header", proxies, "127.0.0.1", {}, "127.0.0.1"},
      {"a trusted proxy names the client", proxies, "127.0.0.1", {"198.51.100.7"}, "198.51.100.7"},
      {"what the client wrote is left of its hop",
       proxies,
       "127.0.0.1",
       {"203.0.113.9, 198.51.100.7"},
       "198.51.100.7"},
      {"a chain of trusted proxies",
       proxies,
       "127.0.0.1",
       {"198.51.100.7 , 10.0.0.2"},
       "198.51.100.7"},
      {"hops over several lines",
       proxies,
       "127.0.0.1",
       {"203.0.113.9", "198.51.100.7, 10.0.0.2"},
       "198.51.100.7"},
      {"IPv6 client", proxies, "127.0.0.1", {"2001:db8::5"}, "2001:db8::5"},
      {"a hop that is no address ends at its proxy",
       proxies,
       "127.0.0.1",
       {"198.51.100.7, unknown, 10.0.0.2"},
       "10.0.0.2"},
      {"only trusted hops", proxies, "127.0.0.1", {"10.0.0.2"}, "10.0.0.2"},
  };
  for (const auto& c : cases) {
    Headers headers;
    // One header field for each line, in order: the hops of a later line are to the right of those
    // of an earlier one.
    for (const std::string& line : c.forwarded) headers.emplace_back("X-Forwarded-For", line);
    EXPECT_EQ(client_address(request(c.peer, headers), c.trusted), c.client) << c.name;
  }
}

// With no header to tell, a request counts as the site's own. Origin and Referer are compared with
// Host by name and port but not by scheme, so https passes here while port 1 does not. A
// cross-site Sec-Fetch-Site refuses even when Origin matches.
TEST(RequestOrigin, FromThisSiteUnlessAHeaderNamesAnother) {
  const struct {
    Headers headers;
    bool same;
  } cases[] = {
      {{}, true},
      {{{"Origin", "http://site.example:8080"}}, true},
      {{{"Referer", "https://site.example:8080/admin/news/NewsManage.asp"}}, true},
      {{{"Sec-Fetch-Site", "same-origin"}}, true},
      {{{"Sec-Fetch-Site", "none"}}, true},
      {{{"Sec-Fetch-Site", "cross-site"}}, false},
      {{{"Sec-Fetch-Site", "CROSS-SITE"}}, false},
      {{{"Origin", "http://site.example:8080"}, {"Sec-Fetch-Site", "cross-site"}}, false},
      {{{"Origin", "http://evil.example"}}, false},
      {{{"Origin", "null"}}, false},
      {{{"Referer", "http://site.example:1/"}}, false},
  };
  for (const auto& c : cases) {
    Headers headers = c.headers;
    // Host goes into the copy, so the message built from c.headers shows just what sets the case
    // apart.
    headers.emplace_back("Host", "site.example:8080");
    HttpRequest req = request("127.0.0.1", headers);
    std::string shown;
    for (const auto& [k, v] : c.headers) shown += k + ": " + v + "; ";
    EXPECT_EQ(from_this_site(req), c.same) << shown;
  }
}

TEST(RequestOrigin, IpAddresses) {
  for (const char* yes : {"127.0.0.1", "::1", "2001:db8::7", "::ffff:10.0.0.1"})
    EXPECT_TRUE(is_ip_address(yes)) << yes;
  // Just a whole, plain address counts: no name, no short form such as 127.1, no network prefix,
  // no trailing space.
  for (const char* no : {"", "localhost", "127.1", "10.0.0.0/8", "1.2.3.4 "})
    EXPECT_FALSE(is_ip_address(no)) << no;
}

TEST(RequestOrigin, CookieValues) {
  // The space before the second semicolon is not part of "abc", the missing space after it does
  // not hide the next cookie, and orvo_session must not match the longer name orvo_session_x.
  const HttpRequest req =
      request("127.0.0.1", {{"Cookie", "a=1; orvo_session=abc ;orvo_session_x=no"}});
  EXPECT_EQ(cookie_value(req, "orvo_session"), "abc");
  EXPECT_EQ(cookie_value(req, "a"), "1");
  EXPECT_EQ(cookie_value(req, "b"), "");
}

// Scheme and host are put in lower case, path, query and fragment dropped, and the port left out
// when it is the scheme's default: 80 goes for http but stays for https. An address with user
// information, another scheme or no host has no origin.
TEST(RequestOrigin, AnOriginIsSchemeHostAndPortAsBrowsersWriteIt) {
  const struct {
    const char* address;
    std::optional<std::string> origin;
  } cases[] = {
      {"http://admin.example:8080", "http://admin.example:8080"},
      {"HTTP://Admin.Example:80/x?y#z", "http://admin.example"},
      {"https://admin.example:443/", "https://admin.example"},
      {"https://admin.example:80", "https://admin.example:80"},
      {"http://[::1]:8080/a", "http://[::1]:8080"},
      {"http://user@evil.example/", std::nullopt},
      {"ftp://admin.example/", std::nullopt},
      {"admin.example", std::nullopt},
      {"http:///x", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.address), c.origin) << c.address;
}

// Host is brought to the form of an origin before comparing, so letter case and an explicit port
// 80 make no difference. A value with a path or a user part is refused, although the expected name
// occurs in it.
TEST(RequestOrigin, AddressedToTheOriginItsHostHeaderNames) {
  const struct {
    const char* host;
    bool to_admin;
  } cases[] = {
      {"admin.example", true},
      {"Admin.Example:80", true},
      {"admin.example:8080", false},
      {"www.example", false},
      {"admin.example/x", false},
      {"evil.example@admin.example", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(addressed_to(request("127.0.0.1", {{"Host", c.host}}), "http://admin.example"),
              c.to_admin)
        << c.host;
}

}  // namespace
}  // namespace orvo::host
