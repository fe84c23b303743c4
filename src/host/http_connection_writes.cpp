// How a connection sends its answers: the head, the body's pieces (bytes
// from memory in one gathered write, files with sendfile), the chunks of a
// streamed body as the page flushes them; then the next request, or the close.
#include <sys/sendfile.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/status.hpp>
#include <cerrno>

#include "host/conditional_get.h"
#include "host/http_connection.h"

namespace orvo::host {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// One sendfile call, and what one connection sends before it lets the
// other connections of its lane have a turn.
constexpr size_t kSendfileStep = 1u << 20;
constexpr size_t kSendfileTurn = 4u << 20;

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

}  // namespace orvo::host
