// An instance made by `orvopro init`, served with the console plugged in as
// `orvopro serve` plugs it, on 127.0.0.1 at a free port; with two
// categories (News 1, and its sub-category Sports 1,2) and a browser-like
// client that keeps its session cookie and names this site as the origin of
// what it posts.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "app/instance.h"
#include "base/clock.h"
#include "support/served_instance.h"

namespace orvo::testing {

class ConsoleSite {
 public:
  static constexpr const char* kPassword = "correct horse";

  ConsoleSite();

  const app::InstancePaths& paths() const { return served_.paths(); }
  int port() const { return served_.port(); }
  std::string origin() const { return served_.origin(); }
  FixedClock& clock() { return clock_; }

  // Logs in; the cookie is kept for the requests below.
  void log_in(const std::string& name = "admin", const std::string& password = kPassword);
  const std::string& cookie() const { return cookie_; }
  void forget_cookie() { cookie_.clear(); }

  httplib::Result get(const std::string& target) const;
  // A form post from this site's own page (Origin and Sec-Fetch-Site say so).
  httplib::Result post(const std::string& path, const httplib::Params& fields) const;
  httplib::Result post(const std::string& path, const httplib::Params& fields,
                       const httplib::Headers& extra) const;
  httplib::Result post_multipart(const std::string& path,
                                 const httplib::MultipartFormDataItems& items) const;

  // Adds an article row directly (approved or not) and returns its NewsID.
  long long add_article(const std::string& chain, const std::string& title, const std::string& date,
                        bool approved, const std::string& author = "Ann",
                        const std::string& keywords = "");

 private:
  httplib::Client client() const { return served_.client(); }
  httplib::Headers headers() const;

  FixedClock clock_{LocalTime{2024, 5, 6, 7, 8, 9}};
  ServedInstance served_;
  std::string cookie_;
  int articles_added_ = 0;
};

// The value of the first `<input>` or `<textarea>` named `name` in a page, as
// the browser would read it (entities of the attribute or text decoded);
// nullopt when the page has none.
std::optional<std::string> field_value(const std::string& page, const std::string& name);

// Whether the page holds an element with this id.
bool has_id(const std::string& page, const std::string& id);

}  // namespace orvo::testing
