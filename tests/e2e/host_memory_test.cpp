// The memory a large posted article takes in the host: about one copy of it.
#include <gtest/gtest.h>

#include <fstream>

#include "host/serving_site.h"
#include "support/handed_value.h"

namespace orvo::testing {
namespace {

long status_kib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// Resets the peak resident size (VmHWM) to the current one; false where the
// system does not allow it.
bool reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  return static_cast<bool>(clear << "5" << std::flush);
}

std::string multipart(const std::string& content) {
  return "--XyZ\r\nContent-Disposition: form-data; name=\"result\"\r\n\r\nADD\r\n"
         "--XyZ\r\nContent-Disposition: form-data; name=\"Content\"\r\n\r\n" +
         content + "\r\n--XyZ--\r\n";
}

constexpr size_t kSize = 30u << 20;

// How much the peak resident size grows while the host takes a post of `body`
// whose `Content` field holds kSize bytes; -1 where it cannot be measured.
long peak_growth_kib(const std::string& type, const std::string& body) {
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer's shadow of every byte counts in the resident size.
  return -1;
#endif
  HandedValue<size_t> received;
  ServingSite site({}, [&](const host::ObjectContext& objects) {
    received.set(objects.request->item("Content", 1).size());
  });
  const std::string cookie = site.log_in();
  if (!reset_peak()) return -1;
  const long before = status_kib("VmRSS");
  {
    // A raw client, which sends from the test's own copy of the body.
    RawConnection client(site.port());
    EXPECT_TRUE(client.send(
        "POST /admin/news/NewsSave.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Cookie: " +
        cookie + "\r\nContent-Type: " + type +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"));
    EXPECT_TRUE(client.send(body));
    EXPECT_EQ(client.read_all().rfind("HTTP/1.1 200", 0), 0u);
  }
  EXPECT_EQ(received.get(), kSize);
  return status_kib("VmHWM") - before;
}

// The decoded value once, the page's own copy of it, and a margin; reading
// the raw body whole and decoding a copy of it would pass three copies.
constexpr long kMostKib = static_cast<long>(kSize / 1024) * 5 / 2;

TEST(HostMemory, A30MiBUrlencodedPostTakesAboutOneCopyOfItsBody) {
  const long grown = peak_growth_kib("application/x-www-form-urlencoded",
                                     "result=ADD&Content=" + std::string(kSize, 'x'));
  if (grown < 0) GTEST_SKIP() << "the peak resident size cannot be measured here";
  EXPECT_LT(grown, kMostKib);
}

TEST(HostMemory, A30MiBMultipartPostTakesAboutOneCopyOfItsBody) {
  const long grown =
      peak_growth_kib("multipart/form-data; boundary=XyZ", multipart(std::string(kSize, 'x')));
  if (grown < 0) GTEST_SKIP() << "the peak resident size cannot be measured here";
  EXPECT_LT(grown, kMostKib);
}

}  // namespace
}  // namespace orvo::testing
