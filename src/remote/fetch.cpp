/*
 * Downloads a remote http or https body into memory under size and time limits, and can save it to
 * a file through a `Desk`. `fetch_remote` sets up one libcurl handle whose two callbacks do the
 * policing: `open_checked` approves an address before its socket exists, and `append` collects the
 * body up to the limit. Both leave notes in structs on the stack of `fetch_remote`, which turns
 * them into the reason it returns.
 */
#include "remote/fetch.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "base/failure.h"
#include "base/text.h"
#include "publish/failures.h"
#include "remote/address_check.h"

namespace orvo::remote {

namespace {

// `limit` must be set before the transfer starts; `too_big` tells a stop made by `append` from
// other write errors.
struct Download {
  std::string body;
  long long limit = 0;
  bool too_big = false;
};

size_t append(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  const size_t n = size * count;
  // Tested before the chunk is added, so `body` never exceeds the limit: with a limit of 100 and
  // 90 bytes held, 10 more fit and 11 stop the transfer.
  if (d->body.size() + n > static_cast<size_t>(d->limit)) {
    d->too_big = true;
    return 0;  // makes libcurl stop with an error
  }
  d->body.append(data, n);
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

std::optional<IpAddress> address_of(const curl_sockaddr& a) {
  IpAddress ip;
  // The length is checked before the cast, so that the read stays within what libcurl filled in.
  // The family needs no setting here, as `IpAddress` starts as v4.
  if (a.family == AF_INET && a.addrlen >= sizeof(sockaddr_in)) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a.addr);
    std::memcpy(ip.bytes.data(), &in->sin_addr, 4);
    return ip;
  }
  if (a.family == AF_INET6 && a.addrlen >= sizeof(sockaddr_in6)) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a.addr);
    ip.family = IpAddress::Family::v6;
    std::memcpy(ip.bytes.data(), &in6->sin6_addr, 16);
    return ip;
  }
  return std::nullopt;  // no other kind of socket is ever wanted
}

struct SocketGuard {
  const AllowList* allow = nullptr;
  std::string refusal;  // why the last address was refused, for the report
};

// Runs before libcurl makes each socket, with the address it will connect to.
curl_socket_t open_checked(void* user, curlsocktype, curl_sockaddr* a) {
  auto* guard = static_cast<SocketGuard*>(user);
  const auto ip = address_of(*a);
  if (!ip || !may_connect(*ip, *guard->allow)) {
    guard->refusal = ip ? "the address " + to_text(*ip) + " is not public"
                        : "a socket of family " + std::to_string(a->family) + " is not wanted";
    return CURL_SOCKET_BAD;
  }
  return ::socket(a->family, a->socktype, a->protocol);
}

}  // namespace

FetchResult fetch_remote(std::string_view url, const AllowList& allow, const FetchLimits& limits) {
  // libcurl's global set-up must happen once, before any thread uses it.
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return {std::nullopt, "libcurl could not start"};
  Download d;
  d.limit = limits.max_bytes;
  SocketGuard guard{&allow, ""};
  // Zeroed, so that an empty first byte later shows that libcurl wrote no message.
  char error[CURL_ERROR_SIZE] = {};
  const std::string address(url);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A proxy would connect on our behalf, out of reach of the address check.
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open_checked);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &guard);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds);
  // Covers the whole transfer, so time spent connecting counts towards it.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.total_timeout_seconds);
  // Refuses a body whose announced size is too large; `append` catches one that comes without a
  // size.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  // Keeps libcurl from using signals for its timeouts, which is unsafe with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
  const CURLcode done = curl_easy_perform(c);
  // One refused address among others that worked (IPv6 and IPv4 of one name) is no failure.
  if (done != CURLE_OK && !guard.refusal.empty()) return {std::nullopt, guard.refusal};
  // Comes before the general case, where libcurl would report just a write error.
  if (d.too_big) return {std::nullopt, "the answer is over " + std::to_string(d.limit) + " bytes"};
  if (done != CURLE_OK)
    return {std::nullopt, error[0] ? std::string(error) : curl_easy_strerror(done)};
  // An empty answer is still a body, "", and differs from `nullopt`.
  return {std::move(d.body), ""};
}

std::optional<std::string> gethttpimg(std::string_view url, const AllowList& allow,
                                      const FetchLimits& limits) {
  return fetch_remote(url, allow, limits).body;
}

bool save2local(publish::Desk& desk, std::string_view url, const std::filesystem::path& file) {
  return publish::guarded(desk, "save2local", [&] {
    const std::string address(text::trim(url));
    // Parsed inside `guarded`, so a bad allow list item is reported like a failed fetch.
    const FetchResult fetched = fetch_remote(address, parse_allow_list(desk.fetch_allow()));
    if (!fetched.body)
      throw Failure(failure_number::kFileStore,
                    "the remote file " + address + " could not be fetched: " + fetched.error);
    // Reached once the whole body is in memory, so a broken transfer leaves an existing file
    // untouched.
    desk.files().save_bytes(file, *fetched.body);
  });
}

}  // namespace orvo::remote
