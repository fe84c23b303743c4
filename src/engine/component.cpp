#include "engine/component.h"

#include "base/failure.h"
#include "engine/dispatch.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/result_page.h"
#include "host/session_store.h"
#include "store/search_index.h"
#include "store/settings.h"
#include "store/users.h"

namespace orvo::engine {

namespace {

constexpr long kScriptTimeoutSeconds = 9999999;
constexpr const char* kRemoteImageExtensions = "jpg|bmp|png|gif|swf|jpeg";
constexpr const char* kLoginPage = "../index.htm";

}  // namespace

// For the text QXData="a.mdb" the key is at 0, the value starts at 0 + 7 + 1 = 8 and the closing
// quote is at 13, so the five characters a.mdb are returned.
std::string database_path_of(std::string_view include_text, std::source_location where) {
  constexpr std::string_view key = "QXData=";
  const size_t p = include_text.find(key);
  // The path starts after the key and the opening quote that follows it.
  const size_t start = p == std::string_view::npos ? p : p + key.size() + 1;
  // A missing key leaves start at npos, and a key that ends the text puts it one past the size;
  // both skip the search and end in the failure below.
  const size_t end =
      start > include_text.size() ? std::string_view::npos : include_text.find('"', start);
  if (p == std::string_view::npos || end == std::string_view::npos)
    throw Failure(failure_number::kInvalidArgument,
                  "the connection include names no database (QXData=\"...\")", where);
  return std::string(include_text.substr(start, end - start));
}

OrvoPronewssave::OrvoPronewssave(const ObjectContext& objects) : ctx_(objects) {}

void OrvoPronewssave::I_init() {
  try {
    guarded(ctx_, "I_init", [&] { start_up(); });
  } catch (const EndOfRequest&) {
    // The request was finished early; what was written stands.
  }
  // Also after a failure or an early end: the page the browser gets is whole.
  front::close_result_page(ctx_);
}

void OrvoPronewssave::OnEndPage() {
  // The connection is absent when start-up failed before opening it; the index is then left alone,
  // but the files are still synced.
  guarded(ctx_, "OnEndPage", [&] {
    // The articles this request wrote are indexed by it, not by the next search.
    if (ctx_.database) store::sync_search_index(ctx_.db());
    ctx_.files().sync();
  });
}

// The include's lines are joined with nothing between them, so the search for the key sees one
// continuous text.
std::string OrvoPronewssave::database_address() {
  const auto include = ctx_.server().map_path("..") / "conn.asp";
  store::TextReader reader = ctx_.files().open_text_file(include);
  std::string joined;
  while (!reader.at_end()) joined += reader.read_line();
  const std::string named = database_path_of(joined);
  return store::is_postgres_address(named) ? named : ctx_.server().map_path(named).string();
}

void OrvoPronewssave::write_page_head() {
  front::open_result_page(ctx_, ctx_.request().value("result"));
}

void OrvoPronewssave::check_session() {
  const auto refuse = [&] {
    front::redirect_result_page(ctx_, kLoginPage);
    front::end_request();
  };
  // An empty name or password never identifies anyone, whatever the table holds.
  const auto read_session = [&] {
    ctx_.user_name = ctx_.session().value("UserName");
    ctx_.password = ctx_.session().value("UserPassword");
    if (ctx_.user_name.empty() || ctx_.password.empty()) refuse();
  };
  read_session();
  if (store::users::name(ctx_.db(), ctx_.user_name, ctx_.password).eof()) refuse();

  read_session();
  store::Cursor user = store::users::rights(ctx_.db(), ctx_.user_name, ctx_.password);
  if (user.eof()) refuse();
  ctx_.permissions = user.field("SystemSet").text();
  ctx_.user_class = user.field("Purview").text();
}

void OrvoPronewssave::start_up() {
  ctx_.remote_image_extensions = kRemoteImageExtensions;
  ctx_.server().set_script_timeout(kScriptTimeoutSeconds);
  ctx_.database = store::lend_or_open(ctx_.pools(), database_address());

  {
    store::Cursor config = store::settings::session_settings(ctx_.db());
    ctx_.session().set_timeout(
        host::effective_timeout_minutes(static_cast<long>(config.field("STimeOut").integer())));
    ctx_.language = config.field("Language").text();
  }
  write_page_head();
  check_session();
  dispatch(ctx_, ctx_.request().value("result"));
}

}  // namespace orvo::engine
