/*
 * Builds one instance and its database, fills it by SQL and sends console requests to whichever
 * server the caller names. make_instance has to come first, because the SQL helpers use db and
 * shared() uses place, and both are empty until then. The request helpers are static and keep no
 * state: the caller passes the server and the cookie from log_in_admin.
 */
#include "e2e/shared_instance.h"

#include <unistd.h>

#include <chrono>

namespace orvo::testing {

namespace fs = std::filesystem;

// The process id separates test processes running at the same time, and the clock reading
// separates calls within one process.
std::string SharedInstance::own_application_name(const std::string& prefix) {
  return prefix + std::to_string(::getpid()) + "_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

void SharedInstance::make_instance(store::EngineKind engine, const std::string& address_tail) {
  // The order matters: init needs the database's address, the paths are read again after init, and
  // db connects last.
  place.emplace(engine, dir.path() / "site" / "data" / "news.db");
  app::InitOptions init;
  init.admin_password = kPassword;
  init.database = place->for_init() + address_tail;
  app::create_instance(paths.root, init);
  paths = app::InstancePaths(paths.root);  // now naming the database init was given
  db.emplace(store::Database::open(place->address()));
}

void SharedInstance::add_category(int id, const std::string& path, const std::string& name,
                                  int page_size) {
  db->execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet) VALUES (?, '0', ?, ?, 'htm', ?, '<h1>[qx:title]</h1>')",
      {id, path, name, page_size});
}

void SharedInstance::add_articles(int n, std::string (*file_name)(int)) {
  // One transaction for all the rows, so the articles appear together or not at all.
  db->transaction([&] {
    for (int i = 0; i < n; ++i)
      db->execute(
          "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, Auditing) "
          "VALUES ('5', ?, 'body', '2005-03-01 09:30:00', ?, '20050301', -1)",
          {"Story " + std::to_string(i), file_name(i)});
  });
}

// Article 3 is at wire/20050301/f3.htm. This matches add_articles only with its default file names
// and with category 5 at the path "wire".
fs::path SharedInstance::page(const fs::path& site_root, int i) {
  return site_root / "wire/20050301" / (article_file(i) + ".htm");
}

std::vector<std::string> SharedInstance::shared(std::vector<std::string> more) const {
  // The flag goes after the caller's own options.
  if (place->engine() != store::EngineKind::kPostgres) more.push_back("--shared-state");
  return more;
}

std::string SharedInstance::log_in_admin(const ServerProcess& server) {
  return server.log_in("admin", kPassword);
}

httplib::Result SharedInstance::post(const ServerProcess& server, const std::string& cookie,
                                     const httplib::Params& fields) {
  return server.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, fields);
}

httplib::Result SharedInstance::add(const ServerProcess& server, const std::string& cookie,
                                    const std::string& title, httplib::Params extra) {
  // Defaults for the form. With {"CategoryID", "7"} in `extra`, the 7 is sent alone and the other
  // four fields are filled in from here.
  const std::pair<std::string, std::string> fields[] = {{"result", "ADD"},
                                                        {"CategoryID", "5"},
                                                        {"CategoryName", "Wire"},
                                                        {"Title", title},
                                                        {"Content", "body of " + title}};
  // Params hold a name more than once: one given in `extra` stays alone.
  for (const auto& [name, value] : fields)
    if (!extra.contains(name)) extra.emplace(name, value);
  return post(server, cookie, extra);
}

std::string SharedInstance::regenerate(const ServerProcess& server, const std::string& cookie,
                                       const std::string& types) {
  auto res = post(server, cookie, {{"result", "Ref"}, {"CategoryID", "5"}, {"reType", types}});
  return res ? res->body : std::string("no answer");
}

}  // namespace orvo::testing
