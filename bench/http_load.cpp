/*
 * Measures how fast a server on the loopback address answers repeated GETs for one path. load
 * prefers wrk, whose printed report is parsed into a LoadResult, and turns to the built-in client
 * when wrk is not found. That client runs one thread per connection; each thread collects its own
 * latencies and merges them under a mutex at the end, and the percentiles are computed after the
 * join.
 */
#include "http_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process.h"

namespace orvo::bench {

namespace {

// "233.00us", "3.17ms", "1.02s" in milliseconds.
double to_ms(const std::string& value) {
  // stod stops at the first character that is not part of the number, so the unit can stay
  // attached.
  const double number = std::stod(value);
  if (value.find("us") != std::string::npos) return number / 1000;
  if (value.find("ms") != std::string::npos) return number;
  return number * 1000;
}

// The word after `label` on the line that starts with it (after blanks).
std::optional<std::string> value_after(const std::string& text, const std::string& label) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second;
    // Blank lines have no first word and are skipped.
    if (!(words >> first)) continue;
    if (first == label && words >> second) return second;
  }
  return std::nullopt;
}

// Nearest-rank percentile; sorts the caller's vector in place. Five values with p = 0.5 give
// ceil(2.5) = rank 3, which is index 2, the middle one. The result is always a measured value, or
// 0 when there are none.
double percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// Returns a connected socket that the caller must close, or -1.
int connect_loopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // Turns off Nagle's algorithm, so small requests are not held back and the delay counted as
  // latency.
  int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

// Reads one response (its head and Content-Length bytes); its status, or 0.
int read_response(int fd, std::string& buffer) {
  char chunk[16384];
  for (;;) {
    // `buffer` belongs to the connection and lives across calls: bytes may arrive in any split, so
    // each pass looks again for a complete head.
    const size_t head = buffer.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t length = 0;
      const size_t at = buffer.find("Content-Length: ");
      // The label is 16 characters long. A match beyond the head would be page text and is
      // ignored; without the header the body counts as empty.
      if (at != std::string::npos && at < head) length = std::stoul(buffer.substr(at + 16));
      // With the blank line at offset 100 and a length of 500, the response is complete at 604
      // bytes.
      if (buffer.size() >= head + 4 + length) {
        // The status follows "HTTP/1.1 ", which is 9 characters.
        const int status = std::atoi(buffer.c_str() + 9);
        buffer.erase(0, head + 4 + length);
        return status;
      }
    }
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // The peer closed the connection or recv failed before the response was complete.
    if (n <= 0) return 0;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

std::optional<LoadResult> load_with_wrk(const LoadSpec& spec) {
  const auto wrk = find_program("wrk");
  // Absence of wrk is the one case that yields nullopt; a run whose report cannot be read throws,
  // so load does not quietly switch clients.
  if (!wrk) return std::nullopt;
  // wrk insists on at least as many connections as threads, so spec.connections must be 4 or more
  // here.
  const std::string out =
      run_and_capture({wrk->string(), "-t4", "-c" + std::to_string(spec.connections),
                       "-d" + std::to_string(spec.seconds) + "s", "--latency",
                       "http://127.0.0.1:" + std::to_string(spec.port) + spec.path});
  LoadResult r;
  r.tool = "wrk";
  const auto rps = value_after(out, "Requests/sec:");
  const auto p50 = value_after(out, "50%");
  const auto p99 = value_after(out, "99%");
  if (!rps || !p50 || !p99) throw std::runtime_error("wrk said: " + out);
  r.requests_per_second = std::stod(*rps);
  r.p50_ms = to_ms(*p50);
  r.p99_ms = to_ms(*p99);
  // wrk prints this line only when there were such answers. The label has 25 characters, and 26
  // skips the blank too.
  if (const auto non2xx = out.find("Non-2xx or 3xx responses:"); non2xx != std::string::npos)
    r.failures += std::stol(out.substr(non2xx + 26));
  // Adds one however many socket errors wrk lists, whereas the own client counts each failure.
  if (const auto errors = out.find("Socket errors:"); errors != std::string::npos) r.failures += 1;
  return r;
}

LoadResult load_with_own_client(const LoadSpec& spec) {
  // HTTP/1.1 connections persist by default, so no header is needed to keep this one open.
  const std::string request =
      "GET " + spec.path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(spec.port) + "\r\n\r\n";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(spec.seconds);
  std::mutex mutex;
  std::vector<double> latencies;
  std::atomic<long> failures{0};
  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < spec.connections; ++c)
    threads.emplace_back([&] {
      std::vector<double> mine;
      std::string buffer;
      int fd = connect_loopback(spec.port);
      while (std::chrono::steady_clock::now() < until) {
        // Reconnects after a failure; a refused connection counts as one failure and the deadline
        // is checked again.
        if (fd < 0 && (fd = connect_loopback(spec.port)) < 0) {
          ++failures;
          continue;
        }
        const auto sent = std::chrono::steady_clock::now();
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the bench. A short send counts as status 0.
        const int status = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                                   static_cast<ssize_t>(request.size())
                               ? read_response(fd, buffer)
                               : 0;
        if (status < 200 || status >= 400) {
          ++failures;
          ::close(fd);
          fd = -1;
          // Bytes left from the closed connection would otherwise be read as the start of the next
          // response.
          buffer.clear();
          continue;
        }
        // Failed requests leave the loop body earlier, so the latencies and the request rate cover
        // successful answers alone.
        mine.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                .count());
      }
      if (fd >= 0) ::close(fd);
      // Each thread takes the lock once, after its last request, so locking does not disturb the
      // timings.
      std::lock_guard lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  for (std::thread& t : threads) t.join();
  // The deadline is checked before sending, so the last answers may come in after it; the rate
  // therefore uses the elapsed time rather than spec.seconds.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  LoadResult r;
  r.tool = "own client";
  r.requests_per_second = static_cast<double>(latencies.size()) / seconds;
  r.failures = failures;
  r.p50_ms = percentile(latencies, 0.50);
  r.p99_ms = percentile(latencies, 0.99);
  return r;
}

LoadResult load(const LoadSpec& spec) {
  if (auto r = load_with_wrk(spec)) return *r;
  return load_with_own_client(spec);
}

}  // namespace orvo::bench
