#include "support/site_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/language_tag.h"
#include "store/schema.h"

namespace orvo::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "orvo-test-XXXXXX").string();
  // mkdtemp replaces the X's in the string's own buffer, so `templ` holds the real name
  // afterwards.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // Binary mode keeps the "\r\n" line ends of the texts as they are given.
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kTestLanguageXml = R"(<?xml version="1.0" encoding="utf-8"?>
<language>
  <texts>
    <index_Encoding>utf-8</index_Encoding>
    <NewsSave_Pro_Succeed>Done</NewsSave_Pro_Succeed>
    <NewsSave_Pro_Wrong>Failed</NewsSave_Pro_Wrong>
    <NewsSave_Pro_OK>OK</NewsSave_Pro_OK>
    <NewsSave_Pro_Return>Back</NewsSave_Pro_Return>
    <NewsSave_Pro_Title>Outcome</NewsSave_Pro_Title>
    <menu_3>[b]You may not do this.[/b]</menu_3>
    <empty_text></empty_text>
    <NewsSave_CrHt_Index>Home</NewsSave_CrHt_Index>
    <NewsSave_CrHt_Content> &gt; Text</NewsSave_CrHt_Content>
    <NewsSave_CrHt_Total>Total </NewsSave_CrHt_Total>
    <NewsSave_CrHt_TotalPage> pages</NewsSave_CrHt_TotalPage>
    <NewsSave_CrHt_NextPage>Next</NewsSave_CrHt_NextPage>
    <NewsSave_CrHt_AssendPage>Previous</NewsSave_CrHt_AssendPage>
  </texts>
</language>
)";

RequestRun::RequestRun(const fs::path& page_folder, const fs::path& site_root,
                       host::FieldList query, host::FieldList form,
                       std::map<std::string, std::string> session_values, const Clock& c)
    : request(std::move(query), std::move(form),
              {{"SERVER_NAME", "news.example"}, {"PATH_INFO", "/admin/news/NewsSave.asp"}}),
      server(page_folder, site_root),
      session(std::move(session_values)),
      clock(c) {}

// The context points at this object's members, so the run must stay where it is while the page
// uses it; `request` therefore makes it on the heap.
front::ObjectContext RequestRun::objects() {
  return {&server, &session, &request, &response, &log, &clock};
}

// The members are built in the order of their declaration: folder, address, database. The data
// folder is made inside the initializer of `db_` because SQLite creates a missing file but not a
// missing folder.
SiteFixture::SiteFixture()
    : place_(suite_engine(), dir_.path() / "data" / "news.db"), db_([this] {
        fs::create_directories(dir_.path() / "data");
        return store::Database::open(place_.address(), store::Database::Mode::kCreate);
      }()) {
  store::create_schema(db_);
  db_.execute("INSERT INTO Config (STimeOut, Language) VALUES (30, 'en')");
  fs::create_directories(page_folder());
  // The relative path starts at the page folder: three steps up from public/admin/news lead to the
  // temporary folder, which holds data/news.db. On PostgreSQL the full address stands there
  // instead.
  const std::string named = place_.for_init().empty() ? "../../../data/news.db" : place_.address();
  write_file(root() / "admin" / "conn.asp",
             "<%\r\nDim QXData\r\nQXData=\"" + named + "\"\r\n%>\r\n");
  write_file(root() / "admin" / "language" / "en", kTestLanguageXml);
}

std::map<std::string, std::string> SiteFixture::add_user(const std::string& name,
                                                         const std::string& purview,
                                                         const std::string& system_set) {
  // The same string goes into the row and into the returned session, so the two agree without any
  // hashing, and the name makes it differ between users.
  const std::string credential = "$argon2id$stored-" + name;
  db_.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) VALUES (?, ?, ?, ?)",
      {name, credential, purview, system_set});
  return {{"UserName", name}, {"UserPassword", credential}};
}

std::unique_ptr<RequestRun> SiteFixture::request(host::FieldList query, host::FieldList form,
                                                 std::map<std::string, std::string> session) {
  return std::make_unique<RequestRun>(page_folder(), root(), std::move(query), std::move(form),
                                      std::move(session), clock_);
}

std::unique_ptr<RequestRun> SiteFixture::run(host::FieldList query, host::FieldList form,
                                             std::map<std::string, std::string> session) {
  // The page lives only inside this call and works through pointers into `r`, which is declared
  // first and so is destroyed after it.
  auto r = request(std::move(query), std::move(form), std::move(session));
  engine::OrvoPronewssave page(r->objects());
  page.I_init();
  page.OnEndPage();
  return r;
}

std::string expected_head(const std::string& charset, const std::string& language,
                          const std::string& title, const std::string& heading) {
  return "<!DOCTYPE html>\r\n<html lang=\"" + language_tag(language) +
         "\">\r\n<head>\r\n<meta charset=\"" + charset +
         "\">\r\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
         "<title>" +
         title +
         "</title>\r\n<link rel=\"stylesheet\" href=\"/admin/console/console.css\">\r\n"
         "<script src=\"/admin/console/result.js\"></script>\r\n"
         "<SCRIPT language=JavaScript src=\"../inc/orvo_" +
         language +
         ".js\"></SCRIPT>\r\n</head>\r\n<body class=\"result\">\r\n"
         "<main id=\"main\" class=\"result\">\r\n<h1>" +
         heading + "</h1>\r\n";
}

std::string expected_instance_head(const std::string& language) {
  return language == "en" ? expected_head("utf-8", "en", "Result - News administration", "Result")
                          : expected_head("utf-8", language, "操作结果 - 新闻管理", "操作结果");
}

std::string expected_end() {
  return "</main>\r\n</body>\r\n</html>\r\n";
}

}  // namespace orvo::testing
