#include "host/connection_server.h"

#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>
#include <thread>

#include "host/worker_pool.h"

namespace orvo::host {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kListenerCheck{50};
// How long a client whose body was refused may take to read the answer.
constexpr milliseconds kLingerTime{2000};
// Requests on one connection before it is closed.
constexpr size_t kKeepAliveRequests = 1000;

// One thread per open connection: enough for many browsers at once.
size_t default_threads() {
  return std::max<size_t>(64, 4 * std::thread::hardware_concurrency());
}

milliseconds to_ms(time_t sec, time_t usec) {
  return milliseconds(sec * 1000 + usec / 1000);
}

int poll_for(socket_t sock, short events, milliseconds timeout) {
  pollfd p{sock, events, 0};
  const int timeout_ms = static_cast<int>(std::max<long long>(0, timeout.count()));
  int n;
  do n = ::poll(&p, 1, timeout_ms);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return n;
  return (p.revents & (events | POLLHUP | POLLERR)) ? 1 : 0;
}

void address_of(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> serv{};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host.data(), host.size(),
                    serv.data(), serv.size(), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host.data();
    port = std::atoi(serv.data());
  }
}

// Adds "Connection: close" to a response head that does not say it yet.
void announce_close(std::string& head) {
  const size_t status_end = head.find("\r\n");
  if (status_end == std::string::npos ||
      head.find("\r\nConnection: close\r\n") != std::string::npos)
    return;
  head.insert(status_end + 2, "Connection: close\r\n");
}

// A socket stream that knows where each request's headers end: it counts
// the body bytes handed out after them, and fails every read once the
// headers take longer than the deadline.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, milliseconds read_timeout, milliseconds write_timeout)
      : sock_(sock), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  void start_request(SteadyClock::time_point header_deadline) {
    header_deadline_ = header_deadline;
    blank_line_match_ = 0;
    body_bytes_ = 0;
    chunked_ = false;
    content_length_ = 0;
  }
  // What the request's headers say of its body.
  void expect_body(bool chunked, size_t content_length) {
    chunked_ = chunked;
    content_length_ = content_length;
  }
  bool expired() const { return expired_; }
  bool buffered() const { return begin_ < end_; }
  size_t body_bytes() const { return body_bytes_; }

  bool is_readable() const override {
    return buffered() || poll_for(sock_, POLLIN, read_timeout_) > 0;
  }
  bool is_writable() const override { return poll_for(sock_, POLLOUT, write_timeout_) > 0; }

  ssize_t read(char* ptr, size_t size) override {
    if (!buffered() && !fill()) return -1;
    const size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, n);
    begin_ += n;
    count(ptr, n);
    return static_cast<ssize_t>(n);
  }

  // The next write (a response's head) waits for the one after it (the
  // first piece of the body), so that both leave in one packet.
  void hold_next_write() { hold_next_ = true; }

  ssize_t write(const char* ptr, size_t size) override {
    if (hold_next_) {
      hold_next_ = false;
      held_.assign(ptr, size);
      // The loop closes a connection whose request body it cannot account
      // for. Said in the answer, a client does not send its next request on
      // it, which would be lost unanswered.
      if (chunked_ || body_bytes_ < content_length_) announce_close(held_);
      return static_cast<ssize_t>(size);
    }
    if (held_.empty()) return send_some(ptr, size);
    for (;;) {
      const std::array<iovec, 2> parts{iovec{held_.data(), held_.size()},
                                       iovec{const_cast<char*>(ptr), size}};
      msghdr message{};
      message.msg_iov = const_cast<iovec*>(parts.data());
      message.msg_iovlen = parts.size();
      const ssize_t n =
          send_when_writable([&](int flags) { return ::sendmsg(sock_, &message, flags); });
      if (n < 0) return n;
      const size_t sent = static_cast<size_t>(n);
      if (sent >= held_.size()) {
        const size_t body_sent = sent - held_.size();
        held_.clear();
        return static_cast<ssize_t>(body_sent);
      }
      held_.erase(0, sent);
    }
  }

  // Sends a held head that no body followed (a 304, a HEAD).
  bool flush() {
    hold_next_ = false;
    while (!held_.empty()) {
      const ssize_t n = send_some(held_.data(), held_.size());
      if (n < 0) return false;
      held_.erase(0, static_cast<size_t>(n));
    }
    return true;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    if (!remote_) remote_ = address(::getpeername);
    ip = remote_->first;
    port = remote_->second;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    if (!local_) local_ = address(::getsockname);
    ip = local_->first;
    port = local_->second;
  }
  socket_t socket() const override { return sock_; }

 private:
  bool in_headers() const { return header_deadline_.has_value(); }

  // Waits for bytes, within the read time-out and, in the headers, the deadline.
  bool fill() {
    milliseconds wait = read_timeout_;
    if (in_headers()) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(*header_deadline_ - SteadyClock::now());
      if (left.count() <= 0) {
        expired_ = true;
        return false;
      }
      wait = std::min(wait, left);
    }
    // Bytes that are there already need no wait.
    ssize_t n = receive(MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (poll_for(sock_, POLLIN, wait) <= 0) {
        // A wait cut short by the deadline is the deadline's doing.
        if (in_headers() && SteadyClock::now() >= *header_deadline_) expired_ = true;
        return false;
      }
      n = receive(0);
    }
    if (n <= 0) return false;
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  ssize_t receive(int flags) {
    ssize_t n;
    do n = ::recv(sock_, buffer_.data(), buffer_.size(), flags);
    while (n < 0 && errno == EINTR);
    return n;
  }

  // Sends at once when the socket has room, else waits for room within the
  // write time-out.
  template <typename Send>
  ssize_t send_when_writable(Send send) {
    for (;;) {
      const ssize_t n = send(MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (!is_writable()) return -1;
    }
  }

  ssize_t send_some(const char* ptr, size_t size) {
    return send_when_writable([&](int flags) { return ::send(sock_, ptr, size, flags); });
  }

  using Address = std::pair<std::string, int>;
  Address address(int (*get)(int, sockaddr*, socklen_t*)) const {
    Address out{"", 0};
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (get(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      address_of(addr, len, out.first, out.second);
    return out;
  }

  // The headers end at the first blank line ("\r\n\r\n"); what follows is body.
  void count(const char* data, size_t n) {
    static constexpr char kBlankLine[] = "\r\n\r\n";
    size_t i = 0;
    for (; i < n && in_headers(); ++i) {
      if (data[i] == kBlankLine[blank_line_match_])
        ++blank_line_match_;
      else
        blank_line_match_ = data[i] == '\r' ? 1 : 0;
      if (blank_line_match_ == 4) header_deadline_.reset();
    }
    body_bytes_ += n - i;
  }

  socket_t sock_;
  milliseconds read_timeout_, write_timeout_;
  std::array<char, CPPHTTPLIB_RECV_BUFSIZ> buffer_{};
  size_t begin_ = 0, end_ = 0;
  std::optional<SteadyClock::time_point> header_deadline_;
  int blank_line_match_ = 0;
  size_t body_bytes_ = 0;
  bool chunked_ = false;
  size_t content_length_ = 0;
  bool expired_ = false;
  bool hold_next_ = false;
  std::string held_;
  // The addresses do not change while the connection lasts.
  mutable std::optional<Address> remote_, local_;
};

// What the loop learns of one request when its headers have been read.
struct RequestSeen {
  bool headers_read = false;
  bool chunked = false;
  size_t content_length = 0;
};

// Sends our FIN after the answer and reads what the client still sends, for
// a short while, so that closing does not reset the connection before the
// client has read the answer.
void linger(socket_t sock, const std::atomic<socket_t>& listener) {
  ::shutdown(sock, SHUT_WR);
  const auto until = SteadyClock::now() + kLingerTime;
  std::array<char, 4096> discard;
  while (listener != INVALID_SOCKET && SteadyClock::now() < until) {
    if (poll_for(sock, POLLIN, kListenerCheck) == 0) continue;
    if (::recv(sock, discard.data(), discard.size(), 0) <= 0) return;
  }
}

}  // namespace

ConnectionServer::ConnectionServer(milliseconds header_deadline, RequestSetup setup, size_t threads)
    : header_deadline_(header_deadline),
      setup_(std::move(setup)),
      waiting_(std::make_shared<std::atomic<size_t>>(0)) {
  if (threads == 0) threads = default_threads();
  // The library owns the queue it is handed.
  new_task_queue = [waiting = waiting_, threads] {
    return std::make_unique<WorkerPool>(threads, waiting).release();
  };
  set_keep_alive_max_count(kKeepAliveRequests);
}

void ConnectionServer::widen_backlog() {
  // listen() again on a listening socket only changes its queue length.
  if (const socket_t sock = svr_sock_; sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

void ConnectionServer::close_listener() {
  const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock == INVALID_SOCKET) return;
  // shutdown wakes a thread blocked in accept; close alone would not.
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
  prepare_connection(sock);
  DeadlineStream stream(sock, to_ms(read_timeout_sec_, read_timeout_usec_),
                        to_ms(write_timeout_sec_, write_timeout_usec_));
  const milliseconds keep_alive(keep_alive_timeout_sec_ * 1000);
  const auto next_request_arrives = [&] {
    for (auto waited = milliseconds(0); svr_sock_ != INVALID_SOCKET; waited += kListenerCheck) {
      if (stream.buffered() || poll_for(sock, POLLIN, kListenerCheck) > 0) return true;
      // Idle for a while, when others wait for a thread: it gives its thread up.
      if (*waiting_ > 0 || waited >= keep_alive) return false;
    }
    return false;
  };

  bool ok = true, body_left = false;
  for (size_t left = keep_alive_max_count_; left > 0 && next_request_arrives(); --left) {
    RequestSeen seen;
    bool closed = false;
    stream.start_request(SteadyClock::now() + header_deadline_);
    ok = process_request(stream, left == 1, closed, [&](httplib::Request& req) {
      seen.headers_read = true;
      seen.chunked = req.has_header("Transfer-Encoding");
      seen.content_length = req.get_header_value<uint64_t>("Content-Length");
      stream.expect_body(seen.chunked, seen.content_length);
      // A client that waits for "100 Continue" must have it at once.
      if (!req.has_header("Expect")) stream.hold_next_write();
      if (setup_) setup_(req);
    });
    ok = stream.flush() && ok;
    // A body we cannot account for leaves the next request's start unknown.
    body_left = seen.chunked || stream.body_bytes() < seen.content_length;
    if (!ok || closed || !seen.headers_read || stream.expired() || body_left) break;
  }
  if (body_left && !stream.expired()) linger(sock, svr_sock_);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

void prepare_connection(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

void listen_exclusively(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace orvo::host
