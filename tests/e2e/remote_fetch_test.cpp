// Remote images are fetched only from public addresses, or from the ranges
// that `serve --fetch-allow` opens: the address checked is the one actually
// connected to, so every spelling of the local host and every redirect is caught.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>

#include "app/serve.h"
#include "e2e/http_fixture.h"
#include "remote/fetch.h"
#include "store/database.h"
#include "support/serving_thread.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// An image server on one loopback address; it counts the requests it gets.
class CountingServer {
 public:
  // Each GET is counted, a redirecting one too. With a "to" parameter the answer is a redirect
  // there; otherwise the body names the requested path, so a saved file shows which request
  // produced it.
  explicit CountingServer(const std::string& address) : address_(address) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The handler runs on the server's threads while the test reads the counter through
        // hits().
        std::lock_guard lock(mutex_);
        ++hits_;
      }
      if (req.has_param("to")) return res.set_redirect(req.get_param_value("to"));
      res.set_content("PNG of " + req.path, "image/png");
    });
    // The port is bound before the serving thread starts, so port() and url() can be used as soon
    // as the constructor returns.
    port_ = server_.bind_to_any_port(address_);
    serving_.emplace(server_);
  }
  int port() const { return port_; }
  std::string url(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }
  std::string url(const std::string& path) const { return url(address_, path); }
  int hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }

 private:
  std::string address_;
  httplib::Server server_;
  int port_ = 0;
  std::mutex mutex_;
  int hits_ = 0;
  std::optional<ServingThread> serving_;  // last: stops before the counter goes
};

// One request's context, with the installation's allow list.
class SaveToLocal {
 public:
  // The context is built from the objects of a real request run, with only the settings replaced.
  // Those are passed by address, so settings_ is filled first and has to outlive ctx_.
  explicit SaveToLocal(std::vector<std::string> allow) : run_(site_.request({})) {
    settings_.fetch_allow = std::move(allow);
    front::ObjectContext objects = run_->objects();
    objects.settings = &settings_;
    ctx_ = std::make_unique<front::Context>(objects);
  }
  bool save(const std::string& url) { return remote::save2local(ctx_->desk(), url, file()); }
  fs::path file() const { return site_.root() / "saved.png"; }
  std::string page() const { return run_->response.body(); }

 private:
  // Members are destroyed from the last to the first: the context goes before the run and the
  // settings it was built from, and the site goes last.
  SiteFixture site_;
  host::DeploymentSettings settings_;
  std::unique_ptr<RequestRun> run_;
  std::unique_ptr<front::Context> ctx_;
};

TEST(RemoteFetch, EverySpellingOfTheLocalHostIsRefusedUnlessAllowed) {
  CountingServer images("127.0.0.1");
  struct Case {
    const char* host;
    bool fetched_under_loopback;  // with --fetch-allow 127.0.0.0/8
  };
  for (const Case c : std::initializer_list<Case>{
           {"127.0.0.1", true},
           {"localhost", true},
           {"2130706433", true},
           {"127.1", true},
           {"0.0.0.0", false},  // 0.0.0.0/8 is not in the allowed range
           {"[::1]", false},
       }) {
    const std::string url = images.url(c.host, "/pic.png");
    // The server is shared by all the cases, so its counter is compared with the value at the
    // start of the case, not with zero.
    const int before = images.hits();
    SaveToLocal none({});
    EXPECT_FALSE(none.save(url)) << url;
    EXPECT_FALSE(fs::exists(none.file())) << url;
    EXPECT_NE(none.page().find("is not public"), std::string::npos) << url << none.page();
    EXPECT_EQ(remote::gethttpimg(url), std::nullopt) << url;
    // Covers both the save and the direct gethttpimg call: a refusal has to come before any
    // request is sent, not after the answer is read.
    EXPECT_EQ(images.hits(), before) << url;

    SaveToLocal loopback({"127.0.0.0/8"});
    EXPECT_EQ(loopback.save(url), c.fetched_under_loopback) << url << loopback.page();
    EXPECT_EQ(fs::exists(loopback.file()), c.fetched_under_loopback) << url;
    if (c.fetched_under_loopback) {
      EXPECT_EQ(read_file(loopback.file()), "PNG of /pic.png");
    }
    EXPECT_EQ(images.hits(), before + (c.fetched_under_loopback ? 1 : 0)) << url;
  }
}

TEST(RemoteFetch, Ipv6FormsCarryingTheLocalHostAreRefused) {
  CountingServer images("127.0.0.1");
  for (const char* host :
       {"[::ffff:127.0.0.1]", "[::ffff:7f00:1]", "[::127.0.0.1]", "[64:ff9b::7f00:1]"}) {
    const std::string url = images.url(host, "/pic.png");
    SaveToLocal none({});
    EXPECT_FALSE(none.save(url)) << url;
    EXPECT_NE(none.page().find("is not public"), std::string::npos) << url << none.page();
  }
  // Checked once after the loop: none of the four forms reached the server.
  EXPECT_EQ(images.hits(), 0);
}

TEST(RemoteFetch, ARedirectToARefusedAddressIsRefused) {
  // Two servers on different loopback addresses, so that a /32 range can allow the first and leave
  // out the second.
  CountingServer allowed("127.0.0.1");
  CountingServer inner("127.0.0.2");
  const std::string via = allowed.url("/pic.png?to=" + inner.url("/secret.png"));
  SaveToLocal only_first({"127.0.0.1/32"});
  EXPECT_FALSE(only_first.save(via)) << only_first.page();
  EXPECT_NE(only_first.page().find("the address 127.0.0.2 is not public"), std::string::npos)
      << only_first.page();
  EXPECT_FALSE(fs::exists(only_first.file()));
  // The first server did answer, so the refusal concerns the redirect's target and not the address
  // first asked for.
  EXPECT_EQ(allowed.hits(), 1);
  EXPECT_EQ(inner.hits(), 0);

  // The same redirect is followed where both are allowed.
  SaveToLocal both({"127.0.0.0/8"});
  EXPECT_TRUE(both.save(via)) << both.page();
  EXPECT_EQ(read_file(both.file()), "PNG of /secret.png");
  EXPECT_EQ(inner.hits(), 1);

  // Nor does a redirect leave http and https.
  SaveToLocal to_file({"127.0.0.0/8"});
  EXPECT_FALSE(to_file.save(allowed.url("/pic.png?to=file:///etc/hostname")));
  EXPECT_FALSE(fs::exists(to_file.file()));
}

// An article added over HTTP: with no allow list its loopback image is not
// fetched, nothing is saved, and the stored body keeps the original address.
class RemoteArticleTest : public ::testing::TestWithParam<bool> {
 protected:
  // The members are initialised in the order they are declared: the site takes the clock's
  // address, and the database is opened at a path the site provides.
  RemoteArticleTest()
      : site(app::run_component, &clock, settings(GetParam())),
        db(store::Database::open(site.paths().db)) {
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, NewsTemplet, UpParentCategory) "
        "VALUES (3, '0', 'news', 'News', 'htm', 3, '[qx:content]', '')");
    // This folder has to be the one upload() names. It is created beforehand because fs::is_empty
    // throws on a path that does not exist.
    db.execute("UPDATE Config SET RemoteImageSavePath = 'upload'");
    fs::create_directories(upload());
    app::set_user(site.paths().root, "ed",
                  {.password = "password of ed", .system_set = "news|add"});
  }
  static host::DeploymentSettings settings(bool allow_loopback) {
    host::DeploymentSettings s;
    // Without the parameter the list stays empty, which is the default the test compares against.
    if (allow_loopback) s.fetch_allow = {"127.0.0.0/8"};
    return s;
  }
  fs::path upload() const { return site.paths().site_root / "upload"; }
  std::string add(const std::string& content) {
    auto res = site.client().Post(
        "/admin/news/NewsSave.asp", {{"Cookie", site.log_in("ed", "password of ed")}},
        httplib::Params{
            {"result", "ADD"}, {"CategoryID", "3"}, {"Title", "Pictured"}, {"Content", content}});
    // A request without any answer gives this text instead of a null dereference, and it then
    // shows up in the failure messages.
    return res ? res->body : "no answer";
  }

  FixedClock clock{LocalTime{2004, 3, 5, 9, 30, 5}};
  HttpFixture site;
  store::Database db;
};

// The count, the folder and the stored body have to agree. When allowed, there is one request, a
// file in the upload folder and no remote address left in the body; otherwise there is no request,
// an empty folder and the address unchanged.
TEST_P(RemoteArticleTest, ALoopbackImageIsFetchedOnlyWhenAllowed) {
  const bool allowed = GetParam();
  CountingServer images("127.0.0.1");
  const std::string remote = images.url("/pic.png");
  const std::string page = add("<img src=\"" + remote + "\" >");
  const std::string content = db.query("SELECT Content FROM News").field(0).text();
  EXPECT_EQ(images.hits(), allowed ? 1 : 0) << page;
  EXPECT_EQ(fs::is_empty(upload()), !allowed);
  EXPECT_EQ(content.find(remote) != std::string::npos, !allowed) << content;
  if (!allowed) {
    EXPECT_NE(page.find("Routine : OrvoPronewssave.save2local"), std::string::npos) << page;
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAllowList, RemoteArticleTest, ::testing::Bool());

TEST(RemoteFetch, ServeRefusesAMalformedAllowList) {
  TempDir dir;
  app::create_instance(dir.path() / "site", {.admin_password = "admin password"});
  ::testing::internal::CaptureStderr();
  app::ServeOptions options;
  options.port = 0;
  options.fetch_allow = {"127.0.0.0/8", "10.0.0.1/8"};
  const int code = app::serve(dir.path() / "site", options);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(code, 0);
  EXPECT_NE(said.find("--fetch-allow: \"10.0.0.1/8\" is not an address range"), std::string::npos)
      << said;
}

}  // namespace
}  // namespace orvo::testing
