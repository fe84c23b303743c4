/*
 * Checks that the remote images named in an article body are fetched into a local folder and that
 * the body then points at the copies. A small HTTP server on the loopback address plays the remote
 * site and counts the requests. The fixture opens that address in the allow list and passes a body
 * through localise(); the tests then compare the returned body, the saved files and any error text
 * in the response. The last two tests call the finders, the name builder and the fetch directly,
 * without a site.
 */
#include "remote/localise.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "remote/fetch.h"
#include "support/serving_thread.h"
#include "support/site_fixture.h"

namespace orvo::remote {
namespace {

namespace fs = std::filesystem;
using orvo::testing::read_file;
using orvo::testing::ServingThread;
using orvo::testing::SiteFixture;

// A loopback server with a few files; it counts how often each is fetched.
class ImageServer {
 public:
  // Answers a path with a text that contains the path, so the content of a saved file tells which
  // address it came from. The handler runs on the server's threads, hence the lock around the
  // counters.
  ImageServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        ++hits_[req.path];
      }
      if (req.path == "/moved.jpg") return res.set_redirect("/a.jpg");
      if (req.path == "/missing.png") {
        res.status = 404;
        return res.set_content("not here", "text/plain");
      }
      res.set_content("bytes of " + req.path, "application/octet-stream");
    });
    // The port is bound before the serving thread starts, so base() is right as soon as the
    // constructor returns. The system picks a free one.
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_.emplace(server_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Gives 0 for a path that was never requested, since the map adds a missing entry with that
  // value.
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
  std::optional<ServingThread> serving_;  // last: stops before the counters go
};

class LocaliseTest : public ::testing::Test {
 protected:
  LocaliseTest() : run(site.request({})), ctx(with_settings(run->objects())) {
    ctx.remote_image_extensions = "jpg|bmp|png|gif|swf|jpeg";
    // The folder has to exist even if nothing is saved, because saved() iterates over it and would
    // throw.
    fs::create_directories(folder());
  }
  // The image server is on loopback, which only an allow list opens.
  front::ObjectContext with_settings(front::ObjectContext objects) {
    settings.fetch_allow = {"127.0.0.0/8"};
    objects.settings = &settings;
    return objects;
  }
  fs::path folder() const { return site.root() / "remote"; }
  std::string localise(const std::string& body) {
    return convert2localaddr(ctx.desk(), body,
                             {folder(), "http://news.example/remote/", "http://news.example/",
                              "20040305_093005_", ctx.remote_image_extensions});
  }
  std::vector<fs::path> saved() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  ImageServer images;
  // The order of these fields matters. The initialiser of ctx calls with_settings(), which fills
  // settings and stores its address, and run is made from site; so all of them must be built
  // before ctx and destroyed after it.
  host::DeploymentSettings settings;
  SiteFixture site;
  std::unique_ptr<orvo::testing::RequestRun> run;
  front::Context ctx;
};

TEST_F(LocaliseTest, FetchesEachRemoteImageOnceAndRewritesTheBody) {
  const std::string b = images.base();
  // One tag for each case: a.jpg twice for a single fetch, capitals in tag and extension, an
  // address of the site itself, an https address, a query after the extension, an address in
  // apostrophes, and an embed instead of an img.
  const std::string body =
      "<p><img src=\"" + b + "/a.jpg\" alt=x> again <img src=\"" + b +
      "/a.jpg\" border=0></p>\n<IMG SRC=\"" + b + "/b.GIF\" >" +
      "<img src=\"http://news.example/own.jpg\" ><img src=\"https://127.0.0.1/s.jpg\" >" +
      "<img src=\"" + b + "/d.gif?v=1\" ><img src='" + b + "/e.jpg'>" + "<embed src=\"" + b +
      "/m.swf\" width=1>";
  const std::string out = localise(body);
  EXPECT_EQ(run->response.body(), "");
  EXPECT_EQ(images.hits("/a.jpg"), 1);
  EXPECT_EQ(images.hits("/b.GIF"), 1);
  EXPECT_EQ(images.hits("/m.swf"), 1);
  EXPECT_EQ(images.hits("/d.gif"), 0);  // "gif?v=1" is no allowed type
  EXPECT_EQ(images.hits("/e.jpg"), 0);  // in apostrophes right before ">": not found
  EXPECT_EQ(out.find(b + "/a.jpg"), std::string::npos);
  EXPECT_EQ(out.find(b + "/b.GIF"), std::string::npos);
  EXPECT_EQ(out.find(b + "/m.swf"), std::string::npos);
  for (const char* kept :
       {"http://news.example/own.jpg", "https://127.0.0.1/s.jpg", "/d.gif?v=1", "/e.jpg'"})
    EXPECT_NE(out.find(kept), std::string::npos) << kept;

  const auto files = saved();
  ASSERT_EQ(files.size(), 3u);
  std::map<std::string, std::string> by_type;
  for (const auto& f : files) {
    const std::string name = f.filename().string();
    EXPECT_EQ(name.rfind("20040305_093005_", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("20040305_093005_12345.jpg").size());
    EXPECT_NE(out.find("http://news.example/remote/" + name), std::string::npos) << name;
    by_type[f.extension().string()] = read_file(f);
  }
  EXPECT_EQ(by_type[".jpg"], "bytes of /a.jpg");
  EXPECT_EQ(by_type[".gif"], "bytes of /b.GIF");  // the type is lower-cased in the new name
  EXPECT_EQ(by_type[".swf"], "bytes of /m.swf");
}

TEST_F(LocaliseTest, AFailedFetchIsReportedAndTheRestGoesOn) {
  const std::string b = images.base();
  // The first address has no server behind its port, so that fetch fails; the two after it show
  // that the loop goes on.
  const std::string out = localise("<img src=\"http://127.0.0.1:1/c.jpg\" ><img src=\"" + b +
                                   "/missing.png\" ><img src=\"" + b + "/moved.jpg\" >");
  EXPECT_NE(run->response.body().find("Routine : OrvoPronewssave.save2local"), std::string::npos);
  // No local copy: the body keeps loading the original.
  EXPECT_NE(out.find("<img src=\"http://127.0.0.1:1/c.jpg\" >"), std::string::npos) << out;
  EXPECT_EQ(out.find(b + "/missing.png"), std::string::npos);
  EXPECT_EQ(out.find(b + "/moved.jpg"), std::string::npos);
  const auto files = saved();
  ASSERT_EQ(files.size(), 2u);  // an error page is stored like an image; a redirect is followed
  // The file names contain random digits, so their order says nothing about which image is which;
  // the contents are compared as a set.
  std::set<std::string> contents;
  for (const auto& f : files) contents.insert(read_file(f));
  EXPECT_EQ(contents, (std::set<std::string>{"not here", "bytes of /a.jpg"}));
}

TEST_F(LocaliseTest, AnAddressOffTheAllowListIsReportedAndKeptInTheBody) {
  const std::string body = "<img src=\"http://[::1]:1/c.jpg\" >";
  EXPECT_EQ(localise(body), body);
  EXPECT_NE(run->response.body().find("the address ::1 is not public"), std::string::npos)
      << run->response.body();
  EXPECT_TRUE(saved().empty());
}

TEST_F(LocaliseTest, AnAddressWithoutAnyDotLeavesTheBodyAsItWas) {
  const std::string b = images.base();
  // The second address reuses the port of the image server but has no dot in host or path, so no
  // extension can be cut from it. That one address keeps the whole body unchanged, even a.jpg,
  // which is replaced in the tests above.
  const std::string body = "<img src=\"" + b +
                           "/a.jpg\" ><img src=\"http://localhost:" + b.substr(b.rfind(':') + 1) +
                           "/nodot\" >";
  EXPECT_EQ(localise(body), body);
}

TEST(RemoteHelpers, FindersAndNames) {
  EXPECT_EQ(getremoteimages("<img src=\"http://h.x/a.jpg\" alt='http://h.x/b.gif' >"),
            "||http://h.x/a.jpg||http://h.x/b.gif");
  EXPECT_EQ(getremoteimages1("<img src=\"http://h.x/a.jpg\" alt=1>"), "||http://h.x/a.jpg");
  EXPECT_EQ(getremoteimages("<img src=\"HTTP://h.x/a.jpg\" >"), "||HTTP://h.x/a.jpg");
  EXPECT_EQ(getfileext("http://h.x/a.JPG"), "jpg");
  EXPECT_EQ(getfileext("nodot"), "nodot");
  // The digits are random, so only the shape is checked: "p_" fills positions 0 and 1, the number
  // 2 to 6, and the extension starts at 7.
  const std::string name = generaterandomfilename("http://h.x/a.JPEG", "p_");
  ASSERT_EQ(name.size(), std::string("p_12345.jpeg").size());
  const int number = std::stoi(name.substr(2, 5));
  EXPECT_GE(number, 10000);
  EXPECT_LE(number, 99999);
  EXPECT_EQ(name.substr(7), ".jpeg");
}

TEST(Fetch, BodiesAreSizeLimitedAndUnreachableAddressesGiveNothing) {
  ImageServer images;
  const AllowList loopback = parse_allow_list({"127.0.0.0/8"});
  EXPECT_EQ(gethttpimg(images.base() + "/x.jpg", loopback), "bytes of /x.jpg");
  // The body is 15 bytes long. Over the limit of 4 the result is nothing at all, not the first 4
  // bytes.
  EXPECT_EQ(gethttpimg(images.base() + "/x.jpg", loopback, {.max_bytes = 4}), std::nullopt);
  EXPECT_EQ(gethttpimg("http://127.0.0.1:1/x.jpg", loopback), std::nullopt);
  EXPECT_EQ(gethttpimg("file:///etc/passwd", loopback), std::nullopt);
}

}  // namespace
}  // namespace orvo::remote
