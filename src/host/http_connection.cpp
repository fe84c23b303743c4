#include "host/http_connection.h"

#include <sys/sendfile.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/status.hpp>
#include <cerrno>

#include "base/text.h"
#include "host/conditional_get.h"

namespace orvo::host {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// A head's first read is small: a slow client's connection should cost little.
constexpr size_t kFirstRead = 1024;
constexpr size_t kBodyRead = 64u << 10;
// One sendfile call, and what one connection sends before it lets the
// other connections of its lane have a turn.
constexpr size_t kSendfileStep = 1u << 20;
constexpr size_t kSendfileTurn = 4u << 20;
// How long a closing connection waits for the client to take the answer
// before the rest of what it sends is cut off.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr auto kRateCheck = std::chrono::seconds(1);

bool has_no_body(int status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// A value with a line end in it would start a header of its own.
bool safe_field(const HeaderList::Field& f) {
  const auto bad = [](const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; });
  };
  return !f.first.empty() && !bad(f.first) && !bad(f.second);
}

std::string_view reason_of(int status) {
  const auto reason =
      boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
  return {reason.data(), reason.size()};
}

std::string hex_of(size_t n) {
  char buf[20];
  const int len = std::snprintf(buf, sizeof buf, "%zx", n);
  return std::string(buf, static_cast<size_t>(len));
}

}  // namespace

const std::string& Lane::date_now() {
  const std::time_t now = std::time(nullptr);
  if (now != date_second) {
    date_second = now;
    date = http_date(now);
  }
  return date;
}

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

void Connection::write_head(const HttpAnswer& answer) {
  const int version = request_ && request_->version == 10 ? 10 : 11;
  // Built in place: the buffer keeps its room from one answer to the next.
  std::string& head = head_;
  head.clear();
  head.reserve(256);
  head += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  head += std::to_string(answer.status);
  head += ' ';
  head += reason_of(answer.status);
  head += "\r\n";
  for (const HeaderList::Field& f : answer.headers.fields()) {
    if (!safe_field(f)) continue;
    head += f.first;
    head += ": ";
    head += f.second;
    head += "\r\n";
  }
  head += "Date: ";
  head += lane_.date_now();
  head += "\r\n";
  if (answer.stream) {
    if (chunked_) head += "Transfer-Encoding: chunked\r\n";
  } else if (!has_no_body(answer.status)) {
    head += "Content-Length: ";
    head += std::to_string(answer.body_size());
    head += "\r\n";
  }
  if (!keep_alive_)
    head += "Connection: close\r\n";
  else if (version == 10)
    head += "Connection: keep-alive\r\n";
  head += "\r\n";
}

void Connection::send_answer(HttpAnswer answer) {
  if (phase_ == Phase::kClosed || phase_ == Phase::kClosing) {
    if (answer.stream) answer.stream->abandon();
    return;
  }
  awaited_.reset();
  answer_ = std::move(answer);
  const bool head_only = request_ && request_->method == "HEAD";
  send_body_ = !head_only && !has_no_body(answer_.status);
  if (answer_.close || stop_asked_ || shared_.stopping.load()) keep_alive_ = false;
  // A streamed body without chunks has no end but the connection's.
  chunked_ = answer_.stream && request_ && request_->version == 11;
  if (answer_.stream && (!chunked_ || !send_body_)) keep_alive_ = false;
  if (answer_.stream && !send_body_) {
    answer_.stream->abandon();
    answer_.stream.reset();
  }
  write_head(answer_);
  phase_ = Phase::kWriting;
  piece_ = 0;
  piece_sent_ = 0;
  out_.clear();
  out_.push_back(asio::buffer(head_));
  if (!send_body_) answer_.body.clear();
  write_pieces();
}

void Connection::write_pieces() {
  const std::vector<AnswerPiece>& body = answer_.body;
  for (; piece_ < body.size() && !body[piece_].file; ++piece_) {
    const AnswerPiece& p = body[piece_];
    if (p.held)
      out_.push_back(asio::buffer(p.held->data() + p.offset, p.length));
    else if (!p.text.empty())
      out_.push_back(asio::buffer(p.text));
  }
  if (!out_.empty()) return write_then(&Connection::write_pieces);
  if (piece_ < body.size()) return send_file();
  if (answer_.stream) return pump_stream();
  answer_done();
}

void Connection::send_file() {
  const AnswerPiece& p = answer_.body[piece_];
  size_t this_turn = 0;
  while (piece_sent_ < p.length) {
    off_t at = static_cast<off_t>(p.offset + piece_sent_);
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(p.length - piece_sent_, kSendfileStep));
    const ssize_t n = ::sendfile(socket_.native_handle(), p.file->fd(), &at, want);
    if (n > 0) {
      piece_sent_ += static_cast<uint64_t>(n);
      if ((this_turn += static_cast<size_t>(n)) >= kSendfileTurn) {
        asio::post(lane_.context, [self = shared_from_this()] { self->send_file(); });
        return;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      set_deadline(Clock::now() + shared_.limits.send_timeout);
      socket_.async_wait(asio::ip::tcp::socket::wait_write,
                         [self = shared_from_this()](const error_code& ec) {
                           if (ec || self->phase_ == Phase::kClosed) return self->close();
                           self->send_file();
                         });
      return;
    }
    // The file shrank under the answer, or the client went: the promised
    // length cannot be kept.
    return close();
  }
  ++piece_;
  piece_sent_ = 0;
  write_pieces();
}

void Connection::pump_stream() {
  bool ended = false;
  chunk_.clear();
  // What the page flushed meanwhile leaves in one write, each flush its own
  // chunk, as the page cut it.
  while (auto piece = answer_.stream->take(ended)) {
    if (piece->empty()) continue;
    if (chunked_) chunk_ += hex_of(piece->size()) + "\r\n";
    chunk_ += *piece;
    if (chunked_) chunk_ += "\r\n";
  }
  if (!chunk_.empty()) {
    out_.assign({asio::buffer(chunk_)});
    return write_then(&Connection::pump_stream);
  }
  if (ended) {
    answer_.stream.reset();
    if (!chunked_) return answer_done();
    static const std::string kLastChunk = "0\r\n\r\n";
    out_.assign({asio::buffer(kLastChunk)});
    return write_then(&Connection::answer_done);
  }
  // Waiting for the page, not for the client: no deadline meanwhile.
  set_deadline(Clock::time_point::max());
  awaited_.emplace(lane_.context.get_executor());
  answer_.stream->when_ready([self = shared_from_this()] {
    asio::post(self->lane_.context, [self] {
      if (self->phase_ != Phase::kWriting) return;
      self->awaited_.reset();
      self->pump_stream();
    });
  });
}

namespace {

// The connection's own list of buffers, lent to a write without a copy of it.
struct BufferList {
  const std::vector<asio::const_buffer>* buffers;
  auto begin() const { return buffers->begin(); }
  auto end() const { return buffers->end(); }
};

}  // namespace

void Connection::write_then(void (Connection::*next)()) {
  set_deadline(Clock::now() + shared_.limits.send_timeout);
  asio::async_write(socket_, BufferList{&out_},
                    [self = shared_from_this(), next](const error_code& ec, size_t) {
                      self->out_.clear();
                      if (ec || self->phase_ == Phase::kClosed) return self->close();
                      ((*self).*next)();
                    });
}

void Connection::answer_done() {
  if (request_) shared_.handler.answered(*request_, answer_.status);
  // A stop that came while the answer was made (its head promised to keep
  // the connection) ends it now: idle, it would wait out the grace.
  if (!keep_alive_ || stop_asked_) return linger_close();
  next_request();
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
