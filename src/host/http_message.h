// One HTTP request as the host's server hands it on, and the answer it
// sends back: what the routes above the server read and write, free of the
// HTTP library beneath.
//
// The server fills `HttpRequest` from a head it has checked (RFC 9112: one
// Content-Length of digits, "chunked" as the only transfer coding, no
// obs-fold); it writes Content-Length or Transfer-Encoding, Connection and
// Date itself, so an answer's headers never carry them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/entry_open.h"

namespace orvo::host {

// Header fields in the order sent; names match without regard to case.
class HeaderList {
 public:
  using Field = std::pair<std::string, std::string>;

  void add(std::string name, std::string value);
  void reserve(size_t fields) { fields_.reserve(fields); }
  // Replaces every field of the name with one.
  void set(std::string_view name, std::string value);
  void erase(std::string_view name);

  bool has(std::string_view name) const;
  // The first value of the name; "" when absent.
  std::string get(std::string_view name) const;
  // The index-th (0-based) value of the name; "" when there is none.
  std::string get(std::string_view name, size_t index) const;
  size_t count(std::string_view name) const;
  // Every value of the name joined by ", " (a list split over lines); nullopt when absent.
  std::optional<std::string> joined(std::string_view name) const;

  const std::vector<Field>& fields() const { return fields_; }
  size_t size() const { return fields_.size(); }

 private:
  std::vector<Field> fields_;
};

struct HttpRequest {
  std::string method;  // "GET", as sent (methods are case-sensitive)
  std::string target;  // as sent: "/news/a.htm?x=1", or "*"
  std::string path;    // the target's path, percent-decoded, without the query
  int version = 11;    // 10 for HTTP/1.0, 11 for HTTP/1.1
  HeaderList headers;
  std::string remote_addr;  // the peer's address
  int remote_port = 0;
  std::chrono::steady_clock::time_point received{};  // when its head was read whole

  bool is(std::string_view m) const { return method == m; }
  // The query string of the target, without its "?"; "" when there is none.
  std::string_view query() const;
  // True when a body follows the head (a Content-Length above 0, or chunked).
  bool has_body() const;
  uint64_t content_length() const;  // 0 when none was given
};

// One piece of an answer's body: bytes of its own, a range of bytes kept
// elsewhere (a cached file: never copied), or a range of an open file (sent
// with sendfile, never read whole).
struct AnswerPiece {
  std::string text;
  std::shared_ptr<const std::string> held;
  std::shared_ptr<const FileHandle> file;
  uint64_t offset = 0, length = 0;  // of `held` or `file`

  static AnswerPiece of_text(std::string text);
  static AnswerPiece of_held(std::shared_ptr<const std::string> bytes, uint64_t offset,
                             uint64_t length);
  static AnswerPiece of_file(std::shared_ptr<const FileHandle> file, uint64_t offset,
                             uint64_t length);
  uint64_t size() const { return held || file ? length : text.size(); }
};

// The body of an answer that comes in pieces while it is made (a page that
// flushes): sent chunked, uncompressed, each piece as soon as it is there.
class AnswerStream {
 public:
  virtual ~AnswerStream() = default;
  // Without waiting: the next piece; or nullopt, with `ended` set once
  // nothing more will come.
  virtual std::optional<std::string> take(bool& ended) = 0;
  // Calls `ready` once, from any thread, when `take` has something new
  // (at once when it has now).
  virtual void when_ready(std::function<void()> ready) = 0;
  // The browser has gone: what is still made is dropped.
  virtual void abandon() = 0;
};

struct HttpAnswer {
  int status = 200;
  HeaderList headers;  // Content-Type, Location, Cache-Control, ...
  std::vector<AnswerPiece> body;
  // Instead of `body`: a body that is still being made.
  std::shared_ptr<AnswerStream> stream;
  // End the connection after this answer.
  bool close = false;
  // Also for a HEAD, whose body the server drops: the length `body` has.
  uint64_t body_size() const;

  // A whole body of its own with its type.
  static HttpAnswer text(int status, std::string body, std::string content_type);
  static HttpAnswer redirect(int status, std::string location);
};

// The way back to the connection of one request: `send` once, from any
// thread; a second send is dropped. When the last copy goes without a send
// (the handler failed), a 500 goes out instead.
class Reply {
 public:
  class Target {
   public:
    virtual ~Target() = default;
    virtual void deliver(HttpAnswer answer) = 0;
  };
  explicit Reply(std::shared_ptr<Target> target) : target_(std::move(target)) {}
  void send(HttpAnswer answer) const { target_->deliver(std::move(answer)); }

 private:
  std::shared_ptr<Target> target_;
};

// What the server does with a request once its head has arrived. Decided on
// an I/O thread, so it must not wait (no database, no lock held long).
struct Intake {
  // Set: sent at once; a body the request has is left unread and the
  // connection ends after the answer.
  std::optional<HttpAnswer> answer;
  // Else the body is read, at most `max_body` bytes (413 beyond), each piece
  // handed to `feed` as it arrives (false: malformed, 400); then `respond`
  // runs on a worker thread and sends the answer.
  uint64_t max_body = 0;
  std::function<bool(std::string_view piece)> feed;
  std::function<void(const Reply& reply)> respond;

  static Intake now(HttpAnswer answer) {
    Intake a;
    a.answer = std::move(answer);
    return a;
  }
};

// The routes above the server.
class HttpHandler {
 public:
  virtual ~HttpHandler() = default;
  virtual Intake admit(std::shared_ptr<const HttpRequest> request) = 0;
  // After each answer has left (or failed): one access-log line, say.
  virtual void answered(const HttpRequest& request, int status) = 0;
  // A `respond` that threw; the server then sends a 500.
  virtual void failed(const HttpRequest& request, std::string_view what) = 0;
};

}  // namespace orvo::host
