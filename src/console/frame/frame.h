// What every console page works with: the instance's paths, the request, a
// database connection, the logged-in user and the texts of the site's
// language; and the answers pages give (a rendered page, the login).
//
// A `Frame` lives for one request, on its thread. `ConsoleSetup` is shared
// by every request and never changes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "console/frame/texts.h"
#include "console/frame/view.h"
#include "host/object_context.h"
#include "host/site_pages.h"
#include "store/connection_pool.h"
#include "store/database.h"

namespace orvo::console {

struct ConsoleSetup : host::SiteSetup {
  std::size_t upload_limit = 5u << 20;  // bytes of one uploaded image
  // Form tokens in the database, for servers that share it.
  bool shared_state = false;
};

// The administrator of a session, as the administration page finds him: a
// `UserManage` row with the session's name and stored password.
struct ConsoleUser {
  std::string name, password, purview, system_set;
};

class Frame {
 public:
  // Takes a connection; reads the site's language and the session's user.
  // Throws when the database cannot be read.
  Frame(const ConsoleSetup& setup, const host::SiteRequest& request);

  const ConsoleSetup& setup() const { return setup_; }
  const host::SiteRequest& request() const { return request_; }
  const host::Request& fields() const { return *request_.fields; }
  store::Database& db() { return *db_; }
  const std::optional<ConsoleUser>& user() const { return user_; }
  const Texts& texts() const { return texts_; }
  const std::string& language() const { return language_; }
  const Clock& clock() const;
  // The public site's root address, as the administration page names it.
  std::string site_url() const;

  // The view every page template starts from: language, title, texts, user and menu.
  View view(std::string_view title) const;
  // The template filled in, with the console's security headers.
  host::SiteAnswer page(std::string_view templ, const View& view, int status = 200) const;
  // The login, which comes back here afterwards (to the home after a POST).
  host::SiteAnswer to_login() const;

 private:
  const ConsoleSetup& setup_;
  const host::SiteRequest& request_;
  store::Lease db_;
  std::string language_;
  Texts texts_;
  std::optional<ConsoleUser> user_;
  SystemClock system_clock_;
};

// The headers of every console page: no framing by other sites, no inline
// script, forms and scripts from this site only.
void add_console_headers(host::SiteAnswer& answer);

// An answer to a page's script: `body` as JSON, with the console's headers and
// no cache, since what it tells changes from one ask to the next.
host::SiteAnswer json_answer(int status, std::string body = "");

using ConsolePage = std::function<host::SiteAnswer(Frame&)>;

// A site page that needs a logged-in user: without one it answers with the
// login, or, for a page that scripts call (`for_script`), with a plain 401.
host::SitePage with_user(std::shared_ptr<const ConsoleSetup> setup, ConsolePage page,
                         bool for_script = false);

// A connection to the console's database, lent by the server when it lends them.
store::Lease connect(const ConsoleSetup& setup,
                     std::source_location where = std::source_location::current());

// The site's language code (`Config.Language`), "en" when it is not a plain name.
std::string site_language(store::Database& db);

// The console's home.
inline constexpr const char* kHomePath = "/admin/base/menu.asp";

}  // namespace orvo::console
