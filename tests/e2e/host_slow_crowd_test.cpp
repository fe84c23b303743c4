// A crowd of clients that send their heads a byte now and then, against the
// real `orvopro serve`: each costs the server a socket and no thread, so a
// page is still served to everyone else meanwhile, and the server serves on
// once the crowd has gone. A liveness check, not a measure of speed (the
// bench measures that).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/instance.h"
#include "child_process.h"
#include "e2e/raw_answers.h"
#include "e2e/server_process.h"
#include "host/serving_site.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;

// The crowd comes from 127.0.0.2 ... 127.0.0.201, each address far below
// the server's cap per address (1024).
constexpr int kAddresses = 200;

// An instrumented build (the sanitizers) shadows every byte and lock of the
// server: a smaller crowd says the same there.
constexpr bool instrumented() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

constexpr int kWanted = instrumented() ? 2000 : 10000;
// Descriptors besides the crowd: the test's own, the server's files.
constexpr rlim_t kSpare = 1024;

// Raises this process's open-file limit to its most (the server started
// after it does the same); returns the most.
rlim_t raise_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  ::getrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

// One client of the crowd: a socket from its own loopback address.
class SlowClient {
 public:
  SlowClient(const std::string& from, int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (fd_ < 0) throw std::runtime_error("no socket: " + std::string(std::strerror(errno)));
    sockaddr_in local{}, server{};
    local.sin_family = server.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    server.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
      const std::string why = std::strerror(errno);
      ::close(fd_);
      throw std::runtime_error("cannot connect from " + from + ": " + why);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~SlowClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  SlowClient(SlowClient&& other) noexcept : fd_(other.fd_), sent_(other.sent_) { other.fd_ = -1; }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;
  SlowClient& operator=(SlowClient&&) = delete;

  int fd() const { return fd_; }
  // The next byte of a head that never ends; false when the server has gone.
  bool trickle() {
    static const std::string kHead = "GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const char next = sent_ < kHead.size() ? kHead[sent_] : 'a';
    if (::send(fd_, &next, 1, MSG_NOSIGNAL) != 1) return false;
    ++sent_;
    return true;
  }

 private:
  int fd_;
  size_t sent_ = 0;
};

// How many of the crowd the server has answered or closed.
int cut_off(const std::vector<SlowClient>& crowd) {
  std::vector<pollfd> polls;
  polls.reserve(crowd.size());
  for (const SlowClient& c : crowd) polls.push_back({c.fd(), POLLIN, 0});
  ::poll(polls.data(), polls.size(), 0);
  int n = 0;
  for (const pollfd& p : polls) n += p.revents != 0;
  return n;
}

// One page from 127.0.0.1, on a connection of its own.
std::optional<RawAnswer> index_page(int port, int timeout_ms) {
  RawConnection connection(port);
  if (!connection.send("GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return std::nullopt;
  return AnswerReader(connection.fd()).next(false, timeout_ms);
}

TEST(HostSlowCrowd, APageIsServedWhileThousandsOfClientsTrickleTheirHeads) {
  const rlim_t most = raise_file_limit();
  const int count = static_cast<int>(std::min<rlim_t>(kWanted, most > kSpare ? most - kSpare : 0)) /
                    kAddresses * kAddresses;
  if (count < kAddresses)
    GTEST_SKIP() << "the open-file limit (" << most << ") leaves no room for a crowd";
  TempDir dir;
  const app::InstancePaths paths(dir.path() / "site");
  app::create_instance(paths.root, {.admin_password = "crowd-password"});
  ServerProcess served(paths.root, {}, "serve");
  const std::string page = read_file(paths.site_root / "index.htm");

  std::vector<SlowClient> crowd;
  crowd.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    crowd.emplace_back("127.0.0." + std::to_string(2 + i % kAddresses), served.port());
    ASSERT_TRUE(crowd.back().trickle()) << "client " << i;
  }
  // The server took them all in, none is waiting in the queue of the kernel.
  for (const auto give_up = std::chrono::steady_clock::now() + 5s;
       bench::use_of(served.pid()).open_files < count &&
       std::chrono::steady_clock::now() < give_up;)
    std::this_thread::sleep_for(50ms);
  EXPECT_GE(bench::use_of(served.pid()).open_files, count);
  // A few rounds of one more byte each, with a page asked for between them.
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(300ms);
    int gone = 0;
    for (SlowClient& c : crowd) gone += !c.trickle();
    EXPECT_EQ(gone, 0) << "round " << round;
    const std::optional<RawAnswer> answer = index_page(served.port(), 5000);
    ASSERT_TRUE(answer) << "no page within 5 s beside " << count << " slow clients";
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, page);
  }
  // None of them was refused or cut off: the server holds them all.
  EXPECT_EQ(cut_off(crowd), 0);
  crowd.clear();
  const std::optional<RawAnswer> after = index_page(served.port(), 5000);
  ASSERT_TRUE(after) << "the server serves no more once the crowd has gone";
  EXPECT_EQ(after->status, 200);
}

}  // namespace
}  // namespace orvo::testing
