#include "remote/fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "base/failure.h"
#include "base/text.h"
#include "front/error_handler.h"

namespace orvo::remote {

namespace {

struct Download {
  std::string body;
  long long limit = 0;
  bool too_big = false;
};

size_t append(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  const size_t n = size * count;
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

}  // namespace

std::optional<std::string> gethttpimg(std::string_view url, const FetchLimits& limits) {
  // libcurl's global set-up must happen once, before any thread uses it.
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  Download d;
  d.limit = limits.max_bytes;
  const std::string address(url);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.total_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
  if (curl_easy_perform(c) != CURLE_OK || d.too_big) return std::nullopt;
  return std::move(d.body);
}

void save2local(front::Context& ctx, std::string_view url, const std::filesystem::path& file) {
  front::guarded(ctx, "save2local", [&] {
    const std::string address(text::trim(url));
    const std::optional<std::string> bytes = gethttpimg(address);
    if (!bytes)
      throw Failure(failure_number::kFileStore,
                    "the remote file " + address + " could not be fetched");
    ctx.files().save_bytes(file, *bytes);
  });
}

}  // namespace orvo::remote
