#include "host/http_server.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "host/connection_caps.h"
#include "host/http_connection.h"
#include "host/worker_pool.h"

namespace orvo::host {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

constexpr auto kStopTick = std::chrono::milliseconds(50);
// After a failed accept (no descriptor left), before the next try.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
constexpr size_t kMostLanes = 8;
// Descriptors kept for what is not a connection: files served, the
// database, the event log.
constexpr rlim_t kSpareFiles = 256;

// The cores this process may run on (a `taskset` narrows them).
size_t usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// As many open files as the system lets this process have; the connection
// cap is held below them.
size_t file_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur > 2 * kSpareFiles ? static_cast<size_t>(limit.rlim_cur - kSpareFiles)
                                          : static_cast<size_t>(limit.rlim_cur / 2);
}

const char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 22\r\n"
    "Retry-After: 5\r\nConnection: close\r\n\r\nToo many connections.\n";

}  // namespace

struct HttpServer::Impl {
  Impl(HttpServerLimits l, HttpHandler& h)
      : limits(std::move(l)),
        caps(std::make_shared<ConnectionCaps>(limits.connections_per_address,
                                              std::min(limits.connections, file_limit()))),
        workers(limits.workers),
        shared{limits, h, workers, stopping} {
    const size_t count =
        limits.io_threads ? limits.io_threads : std::min(kMostLanes, usable_cores());
    for (size_t i = 0; i < count; ++i) lanes.push_back(std::make_unique<Lane>());
    acceptor.emplace(lanes[0]->context);
    // A deadline is kept to within a quarter of the shortest, and a second.
    const auto shortest = std::min(
        {limits.header_deadline, limits.idle_timeout, limits.send_timeout, limits.body_grace});
    sweep_every =
        std::clamp(shortest / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    pause.emplace(lanes[0]->context);
  }

  void accept();
  void take(asio::ip::tcp::socket socket, Lane& lane);
  void begin_stop();
  void sweep(Lane& lane);
  void stop_tick(std::chrono::steady_clock::time_point give_up);

  HttpServerLimits limits;
  std::shared_ptr<ConnectionCaps> caps;
  std::atomic<bool> stopping{false};
  // Declared before the workers, so they are joined before any lane goes:
  // a worker's answer is posted to its lane.
  std::vector<std::unique_ptr<Lane>> lanes;
  WorkerPool workers;
  ServerShared shared;
  std::optional<asio::ip::tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> pause;
  size_t next_lane = 0;
  std::chrono::milliseconds sweep_every;
};

void HttpServer::Impl::accept() {
  Lane& lane = *lanes[next_lane++ % lanes.size()];
  acceptor->async_accept(lane.context,
                         [this, &lane](const error_code& ec, asio::ip::tcp::socket socket) {
                           if (ec == asio::error::operation_aborted || stopping) return;
                           if (ec) {
                             // Out of descriptors: the queue of the kernel holds the clients
                             // meanwhile, and each try again costs nothing until one is free.
                             pause->expires_after(kAcceptPause);
                             pause->async_wait([this](const error_code& e) {
                               if (!e && !stopping) accept();
                             });
                             return;
                           }
                           take(std::move(socket), lane);
                           accept();
                         });
}

void HttpServer::Impl::take(asio::ip::tcp::socket socket, Lane& lane) {
  error_code ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::optional<ConnectionCaps::Ticket> ticket = caps->admit(peer.address().to_string());
  if (!ticket) {
    // Written without waiting: the socket's buffer takes it, or it is lost
    // with a connection that would not have been served anyway.
    socket.native_non_blocking(true, ec);
    socket.send(asio::buffer(kBusy, sizeof kBusy - 1), 0, ec);
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    return;
  }
  asio::post(lane.context, [this, &lane, s = std::move(socket), t = std::move(*ticket)]() mutable {
    std::make_shared<Connection>(std::move(s), lane, shared, std::move(t))->start();
  });
}

// Every connection of the lane whose deadline has passed; then again, until
// a stop has ended them all.
void HttpServer::Impl::sweep(Lane& lane) {
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<Connection>> open;
  open.reserve(lane.open.size());
  for (auto& [raw, weak] : lane.open)
    if (auto c = weak.lock()) open.push_back(std::move(c));
  // Outside the walk of the map: a connection that ends leaves it.
  for (const auto& c : open) c->check_deadline(now);
  if (stopping && lane.open.empty()) return;
  lane.sweep.expires_after(sweep_every);
  lane.sweep.async_wait([this, &lane](const error_code& ec) {
    if (!ec) sweep(lane);
  });
}

void HttpServer::Impl::begin_stop() {
  error_code ec;
  acceptor->close(ec);
  pause->cancel();
  for (auto& lane : lanes) {
    asio::post(lane->context, [this, &l = *lane] {
      for (auto& [raw, weak] : std::unordered_map(l.open))
        if (auto c = weak.lock()) c->stop(false);
      l.serving.reset();
      // The sweep goes on only while connections are left: the lane ends now
      // when none are.
      l.sweep.cancel();
      sweep(l);
    });
  }
  stop_tick(std::chrono::steady_clock::now() + limits.stop_grace);
}

// Until every connection has ended, or the grace is over: then the rest are
// cut off and the lanes end.
void HttpServer::Impl::stop_tick(std::chrono::steady_clock::time_point give_up) {
  if (caps->open() == 0) return;
  if (std::chrono::steady_clock::now() >= give_up) {
    for (auto& lane : lanes) {
      asio::post(lane->context, [&l = *lane] {
        for (auto& [raw, weak] : std::unordered_map(l.open))
          if (auto c = weak.lock()) c->stop(true);
        l.context.stop();
      });
    }
    return;
  }
  pause->expires_after(kStopTick);
  pause->async_wait([this, give_up](const error_code&) { stop_tick(give_up); });
}

HttpServer::HttpServer(HttpServerLimits limits, HttpHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(limits), handler)) {}

HttpServer::~HttpServer() {
  stop();
  impl_->workers.shutdown();
}

int HttpServer::bind(const std::string& address, int port) {
  auto& acceptor = *impl_->acceptor;
  error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) throw std::runtime_error("cannot listen on " + address + ": not an IP address");
  const asio::ip::tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), ec);
  // An address that a closed server left in TIME_WAIT may be taken again;
  // one another server listens on may not (Linux refuses that bind).
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::string why = "cannot listen on " + address + ":" + std::to_string(port);
    if (ec == asio::error::address_in_use)
      why += ": the address is in use (is another server running on it?)";
    else
      why += ": " + ec.message();
    error_code ignored;
    acceptor.close(ignored);
    throw std::runtime_error(why);
  }
  return acceptor.local_endpoint().port();
}

void HttpServer::run() {
  Impl& s = *impl_;
  if (!s.stopping) asio::post(s.lanes[0]->context, [&s] { s.accept(); });
  for (auto& lane : s.lanes) asio::post(lane->context, [&s, &l = *lane] { s.sweep(l); });
  std::vector<std::thread> threads;
  for (size_t i = 1; i < s.lanes.size(); ++i)
    threads.emplace_back([&lane = *s.lanes[i]] { lane.context.run(); });
  s.lanes[0]->context.run();
  for (std::thread& t : threads) t.join();
  s.workers.shutdown();
}

void HttpServer::stop() {
  if (impl_->stopping.exchange(true)) return;
  asio::post(impl_->lanes[0]->context, [&s = *impl_] { s.begin_stop(); });
}

}  // namespace orvo::host
