// The web host as the component sees it: the request, the response, the
// server and the session of one request of the administration page.
//
// The component reaches the web only through these interfaces. A host (the
// HTTP server, or the in-memory host of the tests) creates one set per
// request and hands them to the component in a `HostObjects`. None of them is
// shared between requests, and none needs to be thread-safe: one request runs
// on one thread from start to end.
//
// Every operation that cannot do what it is asked throws `orvo::Failure`.
#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

namespace orvo::host {

// The submitted fields and the server variables of one request.
class Request {
 public:
  virtual ~Request() = default;

  // The field's value: from the query string when it occurs there, else from
  // the posted form. Names match without regard to ASCII letter case. A field
  // given several times reads as its values joined by ", "; an absent field
  // reads as "".
  virtual std::string value(std::string_view name) const = 0;

  // How often the field was given (0 when absent), from the same source as
  // `value`.
  virtual int count(std::string_view name) const = 0;

  // The index-th value of the field, 1-based. Throws when index is not in 1..count.
  virtual std::string item(std::string_view name, int index,
                           std::source_location where = std::source_location::current()) const = 0;

  // A server variable such as "SERVER_NAME" (the host name the browser used)
  // or "PATH_INFO" (the virtual path of the page); "" when unknown.
  virtual std::string server_variable(std::string_view name) const = 0;
};

// The body sent back to the browser.
class Response {
 public:
  virtual ~Response() = default;

  // Appends text to the body, in call order.
  virtual void write(std::string_view text) = 0;

  // Sends everything written so far to the browser now.
  virtual void flush() = 0;

  // Replaces the page with a redirect to `location` (relative addresses are
  // resolved by the browser against the page). Throws once anything has been
  // flushed, because the page has already left.
  virtual void redirect(std::string_view location,
                        std::source_location where = std::source_location::current()) = 0;
};

// Path mapping and limits of the host.
class Server {
 public:
  virtual ~Server() = default;

  // The physical path of a virtual path. A relative virtual path is taken from
  // the folder of the administration page ("..", "../../news/"), one that
  // begins with "/" from the site root; "\" counts as "/". The result is
  // lexically normal; it is not checked for existence.
  virtual std::filesystem::path map_path(std::string_view virtual_path) const = 0;

  // The longest time the host lets the request run, in seconds.
  virtual void set_script_timeout(long seconds) = 0;

  // True once the host has begun to shut down: a long run should end at its
  // next step instead of finishing. Hosts that never stop return false.
  virtual bool stopping() const { return false; }
};

// The session value, and the query field of the links that the pages write,
// that lets a GET that changes something through when the browser does not
// say where the request comes from (no `Sec-Fetch-Site`): a page of another
// site cannot know it. Set by the login, one per session.
inline constexpr const char* kActionToken = "ActionToken";

// The logged-in administrator's session.
class Session {
 public:
  virtual ~Session() = default;

  // A session value by name; "" when absent.
  virtual std::string value(std::string_view name) const = 0;

  // Minutes of inactivity after which the session ends.
  virtual void set_timeout(long minutes) = 0;
};

}  // namespace orvo::host
