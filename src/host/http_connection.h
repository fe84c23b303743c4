// One client connection of the HTTP server, and the I/O thread ("lane")
// that serves it. Everything a connection does runs on its lane's thread,
// but for the answers made on workers, which come back through `Reply`.
//
// A connection goes: idle (waiting for a request) -> head -> body (when
// admitted) -> working (a worker makes the answer) -> writing -> idle, or
// it closes. Each phase has its deadline (see HttpServerLimits), which the
// lane's sweep looks at a few times a second; while a worker works there is none.
// Reading and admitting are in http_connection.cpp, sending in
// http_connection_writes.cpp.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/connection_caps.h"
#include "host/http_server.h"
#include "host/request_parser.h"
#include "host/worker_pool.h"

namespace orvo::host {

class Connection;

// One I/O thread's context and what its connections share.
struct Lane {
  boost::asio::io_context context{1};
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> serving{
      context.get_executor()};
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open;
  // Every connection's deadline is looked at by one timer of the lane.
  boost::asio::steady_timer sweep{context};
  // The Date header, made again when the second changes.
  std::time_t date_second = 0;
  std::string date;
  const std::string& date_now();
};

// What every connection of one server shares; outlives them.
struct ServerShared {
  const HttpServerLimits& limits;
  HttpHandler& handler;
  WorkerPool& workers;
  const std::atomic<bool>& stopping;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(boost::asio::ip::tcp::socket socket, Lane& lane, const ServerShared& shared,
             ConnectionCaps::Ticket ticket);
  ~Connection();

  void start();
  // At a stop: ends the connection now when it waits for a request or for
  // the rest of a head, else after the answer it is making. `now`: at once,
  // whatever it does.
  void stop(bool now);
  // From a worker's `Reply`, on the lane's thread.
  void send_answer(HttpAnswer answer);
  Lane& lane() { return lane_; }
  // From the lane's sweep: acts on a deadline that has passed.
  void check_deadline(std::chrono::steady_clock::time_point now);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase { kIdle, kHead, kBody, kWorking, kWriting, kClosing, kClosed };

  void next_request();
  void read_some();
  void on_read(const boost::system::error_code& ec, size_t n);
  void parse();
  void on_head();
  void admit(std::shared_ptr<const HttpRequest> request);
  void begin_body(Intake admission);
  void after_continue();
  void on_body_done();
  void refuse(int status, const char* why);

  void write_head(const HttpAnswer& answer);
  void write_pieces();
  void send_file();
  void pump_stream();
  // Writes `out_`, then goes on with `next`.
  void write_then(void (Connection::*next)());
  void answer_done();

  void set_deadline(Clock::time_point at);
  void on_deadline(Clock::time_point now);
  void linger_close();
  void close();

  boost::asio::ip::tcp::socket socket_;
  Lane& lane_;
  const ServerShared& shared_;
  ConnectionCaps::Ticket ticket_;
  std::string peer_;
  int peer_port_ = 0;

  Phase phase_ = Phase::kIdle;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::shared_ptr<const HttpRequest> request_;
  std::function<void(const Reply&)> respond_;
  Clock::time_point body_started_;
  bool keep_alive_ = true;
  bool stop_asked_ = false;
  // Held while the lane has nothing pending for this connection but a
  // worker or a stream will come back to it: the lane must not end meanwhile.
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> awaited_;

  HttpAnswer answer_;
  std::string head_, chunk_;
  size_t piece_ = 0;
  uint64_t piece_sent_ = 0;
  bool send_body_ = true, chunked_ = false;
  std::vector<boost::asio::const_buffer> out_;

  Clock::time_point deadline_ = Clock::time_point::max();
};

}  // namespace orvo::host
