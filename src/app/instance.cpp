#include "app/instance.h"

#include <fstream>
#include <optional>
#include <stdexcept>

#include "app/admin_assets.h"
#include "app/demo_pages.h"
#include "app/demo_site.h"
#include "base/failure.h"
#include "engine/component.h"
#include "site/site_address.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/init_claim.h"
#include "store/instance_identity.h"
#include "store/password.h"
#include "store/schema.h"
#include "store/seed.h"
#include "store/users.h"

namespace orvo::app {

namespace fs = std::filesystem;

// Stored as one comma-separated text in the admin's SystemSet. The pieces are joined without a
// separator, so the comma that ends a piece is needed: without it "news|he|move" and
// "news|auditing" would run into one entry.
const char* const kAllPermissions =
    "news|add,news|modify,news|he|modify,news|del,news|he|del,news|move,news|he|move,"
    "news|auditing,news|he|auditing,specialty|addspecialty,specialty|modifyspecialty,"
    "specialty|delspecialty,specialty|updatespecialty";

namespace {

// Below the site root; the remote-image step saves into it and never creates it.
constexpr const char* kRemoteImageFolder = "UploadFiles/remote";

// The database of the administration page: a file relative to admin/news/,
// or a PostgreSQL address.
constexpr const char* kDefaultDatabase = "../../../data/news.db";

}  // namespace

std::string connection_include(const std::string& database) {
  return "<%\r\n' The database of the administration page: a file relative to admin/news/, "
         "or a postgresql:// address.\r\nDim QXData\r\nQXData=\"" +
         (database.empty() ? kDefaultDatabase : database) + "\"\r\n%>\r\n";
}

namespace {

// The include's text holds the address between double quotes, on one line.
void check_database(const std::string& database) {
  if (!store::is_postgres_address(database))
    throw std::runtime_error("--database takes a postgresql:// address");
  if (database.find_first_of("\"\r\n") != std::string::npos)
    throw std::runtime_error("the database address must not hold a double quote or a line break");
}

// The address the include names, when the instance has one.
std::string included_database(const fs::path& admin, const fs::path& page_folder) {
  // A missing file or one that names no database gives "", which `InstancePaths` replaces with the
  // default file.
  std::ifstream in(admin / "conn.asp", std::ios::binary);
  if (!in) return "";
  std::string joined, line;
  while (std::getline(in, line)) {
    // `getline` removes the line feed but leaves the carriage return of the CRLF line ends, so it
    // is dropped here before the lines are joined into one text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    joined += line;
  }
  try {
    const std::string named = engine::database_path_of(joined);
    // A file name is relative to the page folder: "../../../data/news.db" from public/admin/news
    // climbs three levels and gives data/news.db below the root. A PostgreSQL address is returned
    // unchanged, since treating it as a path would damage it.
    return store::is_postgres_address(named) ? named
                                             : (page_folder / named).lexically_normal().string();
  } catch (const Failure&) {
    return "";
  }
}

// A database that already holds settings belongs to another site.
bool holds_a_site(store::Database& db) {
  return store::seed::holds_settings(db);
}

constexpr const char* kPlaceholderIndex = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>News</title></head>
<body><p>The pages of this site have not been written yet.
<a href="admin/index.htm">Log in</a> to publish.</p></body></html>
)html";

// The review template of a new site; with the demo option, `insert_demo_site` replaces it within
// the same transaction.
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

// What an init made of the instance's folder, removed again when the init
// fails before its database holds the site, so that the folder is as it was
// and a later init may go ahead.
class MadeFolders {
 public:
  explicit MadeFolders(const InstancePaths& paths)
      : paths_(paths), root_was_there_(fs::exists(paths.root)) {}
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  ~MadeFolders() {
    if (kept_) return;
    std::error_code ignored;  // a failure is already on its way out
    if (!root_was_there_) {
      fs::remove_all(paths_.root, ignored);
      return;
    }
    fs::remove_all(paths_.data, ignored);
    fs::remove_all(paths_.site_root, ignored);
  }
  void keep() { kept_ = true; }

 private:
  const InstancePaths& paths_;
  bool root_was_there_;
  bool kept_ = false;
};

void insert_settings(store::Database& db, const std::string& address) {
  store::seed::settings(db, kRemoteImageFolder, address, kReviewTemplate);
  store::seed::site_index(db);
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here. Each path
// builds on earlier ones and `db` needs `admin` and `page_folder`, so the class must keep them in
// this order.
InstancePaths::InstancePaths(const fs::path& dir)
    : root(fs::absolute(dir).lexically_normal()),
      data(root / "data"),
      events(data / "events.log"),
      site_root(root / "public"),
      admin(site_root / "admin"),
      page_folder(admin / "news"),
      db(included_database(admin, page_folder)) {
  if (db.empty()) db = (data / "news.db").string();
}

InitResult create_instance(const fs::path& dir, const InitOptions& options) {
  const InstancePaths paths(dir);
  if (fs::exists(paths.data) || fs::exists(paths.site_root))
    throw std::runtime_error(paths.root.string() +
                             " already holds an instance; nothing was changed");
  if (options.admin_password)
    if (const auto problem = store::password_problem(*options.admin_password, "admin");
        problem != store::PasswordProblem::kNone)
      throw std::runtime_error("--admin-password: " + store::password_problem_text(problem) +
                               "; nothing was changed");
  check_address(options.address);
  const bool pg = !options.database.empty();
  if (pg) check_database(options.database);
  // Claimed and opened before anything is made, so that a database out of
  // reach, in use by another site or being made one by another init changes
  // nothing. The claim holds until the site's rows are in: no other init
  // can seed the database between the check below and ours.
  std::optional<store::InitClaim> claim;
  std::optional<store::Database> pg_db;
  if (pg) {
    claim = store::InitClaim::take(options.database);
    if (!claim)
      throw std::runtime_error("another init is making a site in " +
                               store::shown_address(options.database) +
                               " at this moment; nothing was changed");
    pg_db.emplace(store::Database::open(options.database));
    if (holds_a_site(*pg_db))
      throw std::runtime_error(store::shown_address(options.database) +
                               " already holds a site; nothing was changed");
  }

  MadeFolders made(paths);
  fs::create_directories(paths.root);
  const store::FileStore files;
  for (const fs::path& folder : {paths.data, paths.site_root, paths.admin})
    files.create_folder(folder);
  fs::create_directories(paths.site_root / kRemoteImageFolder);
  write_admin_assets(paths.admin);
  files.write_text_file(paths.admin / "conn.asp",
                        connection_include(pg ? options.database : kDefaultDatabase));
  files.write_text_file(paths.site_root / "index.htm", kPlaceholderIndex);

  InitResult result;
  result.password_generated = !options.admin_password;
  result.admin_password = options.admin_password.value_or(store::random_password());

  store::Database db =
      pg ? std::move(*pg_db) : store::Database::open(paths.db, store::Database::Mode::kCreate);
  store::create_schema(db);
  std::string identity;
  db.transaction([&] {
    identity = store::claim_database_identity(db, store::random_token(16));
    insert_settings(db, options.address);
    store::seed::administrator(db, store::hash_password(result.admin_password), kAllPermissions);
    if (options.demo) insert_demo_site(db);
  });
  // Servers refuse a folder whose identity is not the database's.
  store::write_folder_identity(files, paths.site_root, identity);
  made.keep();
  claim.reset();
  if (options.demo) result.demo_errors = write_demo_pages(InstancePaths(dir));
  return result;
}

bool set_user(const fs::path& dir, const std::string& name, const UserOptions& options) {
  const InstancePaths paths(dir);
  if (name.empty()) throw std::runtime_error("the user name must not be empty");
  if (options.password)
    if (const auto problem = store::password_problem(*options.password, name);
        problem != store::PasswordProblem::kNone)
      throw std::runtime_error("--password: " + store::password_problem_text(problem));
  store::Database db = store::Database::open(paths.db);
  bool added = false;
  db.transaction([&] {
    // A console's change of the users meanwhile takes the same lock.
    store::users::lock_list(db);
    added = !store::users::named(db, name);
    if (added && !options.password) throw std::runtime_error("a new user needs --password");
    if (added) store::users::insert_named(db, name);
    if (options.password)
      store::users::set_password_of(db, store::hash_password(*options.password), name);
    const struct {
      store::users::Field field;
      const std::optional<std::string>& value;
    } fields[] = {{store::users::Field::kPurview, options.purview},
                  {store::users::Field::kSystemSet, options.system_set},
                  {store::users::Field::kCategories, options.categories}};
    for (const auto& f : fields)
      if (f.value) store::users::set_field(db, name, f.field, *f.value);
  });
  return added;
}

}  // namespace orvo::app
