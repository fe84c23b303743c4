#include "app/instance.h"

#include <stdexcept>

#include "app/admin_assets.h"
#include "app/demo_pages.h"
#include "app/demo_site.h"
#include "site/site_address.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/password.h"
#include "store/schema.h"

namespace orvo::app {

namespace fs = std::filesystem;

const char* const kAllPermissions =
    "news|add,news|modify,news|he|modify,news|del,news|he|del,news|move,news|he|move,"
    "news|auditing,news|he|auditing,specialty|addspecialty,specialty|modifyspecialty,"
    "specialty|delspecialty,specialty|updatespecialty";

namespace {

// Below the site root; the remote-image step saves into it and never creates it.
constexpr const char* kRemoteImageFolder = "UploadFiles/remote";

constexpr const char* kConnectionInclude =
    "<%\r\n' The database of the administration page, relative to admin/news/.\r\n"
    "Dim QXData\r\nQXData=\"../../../data/news.db\"\r\n%>\r\n";

constexpr const char* kPlaceholderIndex = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>News</title></head>
<body><p>The pages of this site have not been written yet.
<a href="admin/index.htm">Log in</a> to publish.</p></body></html>
)html";

constexpr const char* kReviewTemplate =
    R"html(<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>Reviews: [qx:title]</title></head>
<body><h1>Reviews of <a href="[qx:newspath]">[qx:title]</a> ([qx:allreviewcount])</h1>
<ul>[qx:loop]<li><b>[QX:ReviewName]</b> [QX:Year]-[QX:Month]-[QX:Day]: [QX:Content]</li>[/qx:loop]</ul>
<p><a href="[qx:ascendpage]">Previous</a> <a href="[qx:nextpage]">Next</a></p>
[qx:review]<p>Your name <input name=ReviewName> <textarea name=ReviewContent></textarea> <button>Send</button></p>[/qx:review]
</body></html>)html";

void check_address(const std::string& address) {
  if (!site::site_address(address))
    throw std::runtime_error("the address \"" + address +
                             "\" is not HOST or HOST:PORT (for example localhost:8080)");
}

void insert_settings(store::Database& db, const InstancePaths& paths, const std::string& address) {
  db.execute(
      "INSERT INTO Config (STimeOut, Language, RemoteImageSavePath, PhotoNews, YourDomain, "
      "WordSize, "
      "ReviewTemplet, ReviewCount) VALUES (20, 'en', ?, '<span class=photo>(photo)</span>', "
      "?, 3000, ?, 10)",
      {kRemoteImageFolder, address, kReviewTemplate});
  db.execute("INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES (?, '', -1)",
             {(paths.site_root / "index.htm").string()});
}

}  // namespace

InstancePaths::InstancePaths(const fs::path& dir)
    : root(fs::absolute(dir).lexically_normal()),
      data(root / "data"),
      db(data / "news.db"),
      events(data / "events.log"),
      site_root(root / "public"),
      admin(site_root / "admin"),
      page_folder(admin / "news") {}

InitResult create_instance(const fs::path& dir, const InitOptions& options) {
  const InstancePaths paths(dir);
  if (fs::exists(paths.data) || fs::exists(paths.site_root))
    throw std::runtime_error(paths.root.string() +
                             " already holds an instance; nothing was changed");
  if (options.admin_password && options.admin_password->empty())
    throw std::runtime_error("the admin password must not be empty");
  check_address(options.address);

  fs::create_directories(paths.root);
  const store::FileStore files;
  for (const fs::path& folder : {paths.data, paths.site_root, paths.admin})
    files.create_folder(folder);
  fs::create_directories(paths.site_root / kRemoteImageFolder);
  write_admin_assets(paths.admin);
  files.write_text_file(paths.admin / "conn.asp", kConnectionInclude);
  files.write_text_file(paths.site_root / "index.htm", kPlaceholderIndex);

  InitResult result;
  result.password_generated = !options.admin_password;
  result.admin_password = options.admin_password.value_or(store::random_password());

  store::Database db = store::Database::open(paths.db, store::Database::Mode::kCreate);
  store::create_schema(db);
  db.transaction([&] {
    insert_settings(db, paths, options.address);
    db.execute(
        "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet, CategoryID) "
        "VALUES ('admin', ?, 'Admin', ?, '')",
        {store::hash_password(result.admin_password), kAllPermissions});
    if (options.demo) insert_demo_site(db);
  });
  if (options.demo) result.demo_errors = write_demo_pages(paths);
  return result;
}

bool set_user(const fs::path& dir, const std::string& name, const UserOptions& options) {
  const InstancePaths paths(dir);
  if (name.empty()) throw std::runtime_error("the user name must not be empty");
  if (options.password && options.password->empty())
    throw std::runtime_error("the password must not be empty");
  store::Database db = store::Database::open(paths.db);
  bool added = false;
  db.transaction([&] {
    added = db.query("SELECT 1 FROM UserManage WHERE UserName = ?", {name}).eof();
    if (added && !options.password) throw std::runtime_error("a new user needs --password");
    if (added) db.execute("INSERT INTO UserManage (UserName, UserPassword) VALUES (?, '')", {name});
    if (options.password)
      db.execute("UPDATE UserManage SET UserPassword = ? WHERE UserName = ?",
                 {store::hash_password(*options.password), name});
    const struct {
      const char* column;
      const std::optional<std::string>& value;
    } fields[] = {{"Purview", options.purview},
                  {"SystemSet", options.system_set},
                  {"CategoryID", options.categories}};
    for (const auto& f : fields) {
      if (!f.value) continue;
      // Column names are the constants above, never input.
      db.execute(std::string("UPDATE UserManage SET ") + f.column + " = ? WHERE UserName = ?",
                 {*f.value, name});
    }
  });
  return added;
}

}  // namespace orvo::app
