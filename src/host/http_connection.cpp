#include "host/http_connection.h"

#include <boost/asio/post.hpp>
#include <cerrno>

#include "base/text.h"

namespace orvo::host {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// A head's first read is small: a slow client's connection should cost little.
constexpr size_t kFirstRead = 1024;
constexpr size_t kBodyRead = 64u << 10;
// How long a closing connection waits for the client to take the answer
// before the rest of what it sends is cut off.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr auto kRateCheck = std::chrono::seconds(1);

}  // namespace

Connection::Connection(asio::ip::tcp::socket socket, Lane& lane, const ServerShared& shared,
                       ConnectionCaps::Ticket ticket)
    : socket_(std::move(socket)),
      lane_(lane),
      shared_(shared),
      ticket_(std::move(ticket)),
      buffer_(shared.limits.header_bytes + kBodyRead) {}

Connection::~Connection() {
  if (answer_.stream) answer_.stream->abandon();
}

void Connection::start() {
  error_code ec;
  const auto peer = socket_.remote_endpoint(ec);
  if (ec) return close();
  peer_ = peer.address().to_string();
  peer_port_ = peer.port();
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
  // sendfile writes straight to the socket and must not block the lane.
  socket_.native_non_blocking(true, ec);
  lane_.open.emplace(this, weak_from_this());
  // A new connection's first request is on the head's deadline at once.
  phase_ = Phase::kHead;
  set_deadline(Clock::now() + shared_.limits.header_deadline);
  parser_.emplace(shared_.limits.header_bytes, shared_.limits.header_fields);
  read_some();
}

void Connection::stop(bool now) {
  stop_asked_ = true;
  // A head not yet whole is no request yet: a client that sends it slowly,
  // or sends nothing, must not hold the stop up for the whole grace.
  if (now || phase_ == Phase::kIdle || phase_ == Phase::kHead) close();
}

void Connection::next_request() {
  request_.reset();
  respond_ = nullptr;
  answer_ = HttpAnswer{};
  parser_.emplace(shared_.limits.header_bytes, shared_.limits.header_fields);
  // Empty lines between requests are allowed and mean nothing.
  while (buffer_.size() >= 2 &&
         std::string_view(static_cast<const char*>(buffer_.data().data()), 2) == "\r\n")
    buffer_.consume(2);
  if (buffer_.size() > 0) {
    phase_ = Phase::kHead;
    set_deadline(Clock::now() + shared_.limits.header_deadline);
    return parse();
  }
  if (buffer_.capacity() > kFirstRead * 4) buffer_.shrink_to_fit();
  phase_ = Phase::kIdle;
  set_deadline(Clock::now() + shared_.limits.idle_timeout);
  read_some();
}

void Connection::read_some() {
  const size_t room = buffer_.max_size() - buffer_.size();
  if (room == 0) return refuse(431, "The request head is too large.");
  const size_t want = phase_ == Phase::kBody ? kBodyRead : std::max(kFirstRead, buffer_.size());
  socket_.async_read_some(
      buffer_.prepare(std::min(room, want)),
      [self = shared_from_this()](const error_code& ec, size_t n) { self->on_read(ec, n); });
}

void Connection::on_read(const error_code& ec, size_t n) {
  if (phase_ == Phase::kClosed) return;
  if (ec) return close();
  buffer_.commit(n);
  if (phase_ == Phase::kClosing) {
    // What a client sends after a refused request is dropped.
    buffer_.consume(buffer_.size());
    return read_some();
  }
  if (phase_ == Phase::kIdle) {
    phase_ = Phase::kHead;
    set_deadline(Clock::now() + shared_.limits.header_deadline);
  }
  parse();
}

void Connection::parse() {
  RequestParser::Fault fault = RequestParser::Fault::kNone;
  while (buffer_.size() > 0 && !parser_->done()) {
    const bool in_head = !parser_->head_done();
    const auto data = buffer_.data();
    const size_t used =
        parser_->take(std::string_view(static_cast<const char*>(data.data()), data.size()), fault);
    buffer_.consume(used);
    if (fault != RequestParser::Fault::kNone) break;
    if (in_head && parser_->head_done()) return on_head();
    if (used == 0) break;
  }
  switch (fault) {
    case RequestParser::Fault::kNone:
      break;
    case RequestParser::Fault::kHeadTooLarge:
      return refuse(431, "The request head is too large.");
    case RequestParser::Fault::kVersion:
      return refuse(505, "Only HTTP/1.0 and HTTP/1.1 are served.");
    case RequestParser::Fault::kBodyTooLarge:
      return refuse(413, "The request is too large.");
    case RequestParser::Fault::kMalformed:
    case RequestParser::Fault::kBodyRefused:
      return refuse(400, "The request is malformed.");
  }
  if (phase_ == Phase::kBody && parser_->done()) return on_body_done();
  read_some();
}

void Connection::on_head() {
  std::shared_ptr<HttpRequest> request = parser_->take_request();
  request->remote_addr = peer_;
  request->remote_port = peer_port_;
  request->received = std::chrono::steady_clock::now();
  keep_alive_ = parser_->keep_alive();
  request_ = request;
  if (request->target == "*") {
    HttpAnswer options;
    options.headers.add("Allow", "GET, HEAD, POST, OPTIONS");
    return send_answer(std::move(options));
  }
  admit(std::move(request));
}

void Connection::admit(std::shared_ptr<const HttpRequest> request) {
  Intake admission;
  try {
    admission = shared_.handler.admit(request);
  } catch (const std::exception& e) {
    shared_.handler.failed(*request, e.what());
    return refuse(500, "The request failed; see the event log.");
  }
  if (admission.answer) {
    // The body, if any, stays unread, so what follows it cannot be read as
    // the next request.
    if (request->has_body()) admission.answer->close = true;
    return send_answer(std::move(*admission.answer));
  }
  begin_body(std::move(admission));
}

void Connection::begin_body(Intake admission) {
  respond_ = std::move(admission.respond);
  if (request_->content_length() > admission.max_body)
    return refuse(413, "The request is too large.");
  parser_->receive_body(admission.max_body, std::move(admission.feed));
  phase_ = Phase::kBody;
  body_started_ = Clock::now();
  if (parser_->done()) return on_body_done();
  set_deadline(body_started_ + shared_.limits.body_grace);
  const bool expects =
      request_->version == 11 && text::iequals(request_->headers.get("Expect"), "100-continue");
  if (expects && buffer_.size() == 0) {
    static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    out_.assign({asio::buffer(kContinue)});
    return write_then(&Connection::after_continue);
  }
  parse();
}

// The write of the 100 had a deadline of its own, which the body's replaces:
// else a slow body would have the send time-out for its grace.
void Connection::after_continue() {
  set_deadline(body_started_ + shared_.limits.body_grace);
  parse();
}

namespace {

// The way back from a worker to its connection.
class ConnectionReply final : public Reply::Target {
 public:
  explicit ConnectionReply(std::shared_ptr<Connection> connection)
      : connection_(std::move(connection)) {}
  ~ConnectionReply() override {
    if (!delivered_.load())
      deliver(HttpAnswer::text(500, "The request failed; see the event log.\n", "text/plain"));
  }
  void deliver(HttpAnswer answer) override {
    if (delivered_.exchange(true)) return;
    asio::post(connection_->lane().context, [c = connection_, a = std::move(answer)]() mutable {
      c->send_answer(std::move(a));
    });
  }

 private:
  std::shared_ptr<Connection> connection_;
  std::atomic<bool> delivered_{false};
};

}  // namespace

void Connection::on_body_done() {
  phase_ = Phase::kWorking;
  set_deadline(Clock::time_point::max());
  awaited_.emplace(lane_.context.get_executor());
  if (!respond_) return send_answer(HttpAnswer::text(500, "No answer.\n", "text/plain"));
  shared_.workers.post([respond = std::move(respond_), request = request_,
                        &handler = shared_.handler,
                        reply = Reply(std::make_shared<ConnectionReply>(shared_from_this()))] {
    try {
      respond(reply);
    } catch (const std::exception& e) {
      handler.failed(*request, e.what());
    } catch (...) {
      handler.failed(*request, "unknown failure");
    }
  });
}

void Connection::refuse(int status, const char* why) {
  if (!request_) request_ = std::make_shared<HttpRequest>();
  HttpAnswer answer = HttpAnswer::text(status, std::string(why) + "\n", "text/plain");
  answer.close = true;
  send_answer(std::move(answer));
}

// The lane's sweep looks at the deadline: setting one costs nothing, which
// matters at every phase of every request.
void Connection::set_deadline(Clock::time_point at) {
  deadline_ = at;
}

void Connection::check_deadline(Clock::time_point now) {
  if (phase_ != Phase::kClosed && now >= deadline_) on_deadline(now);
}

void Connection::on_deadline(Clock::time_point now) {
  if (phase_ == Phase::kBody) {
    // A body must come at the least rate, counted from its start.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - body_started_);
    const auto due = static_cast<uint64_t>(
        std::max<int64_t>(0, (spent - shared_.limits.body_grace).count()) *
        static_cast<int64_t>(shared_.limits.min_body_bytes_per_second) / 1000);
    if (parser_->body_received() >= due) return set_deadline(now + kRateCheck);
    return refuse(408, "The request body came too slowly.");
  }
  if (phase_ == Phase::kHead && buffer_.size() > 0)
    return refuse(408, "The request head came too slowly.");
  close();
}

// The answer leaves before the close; what the client still sends meanwhile
// is read and dropped, so that the close does not reset the connection and
// lose the answer on the way.
void Connection::linger_close() {
  phase_ = Phase::kClosing;
  error_code ec;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
  if (ec) return close();
  set_deadline(Clock::now() + kLinger);
  buffer_.consume(buffer_.size());
  read_some();
}

void Connection::close() {
  if (phase_ == Phase::kClosed) return;
  phase_ = Phase::kClosed;
  error_code ec;
  socket_.close(ec);
  awaited_.reset();
  if (answer_.stream) answer_.stream->abandon();
  lane_.open.erase(this);
}

}  // namespace orvo::host
