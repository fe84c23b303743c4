// Servers of one database when one of them stops answering: a server
// frozen (SIGSTOP) inside a write holds up only the writes of what it
// locked, and a database that accepts and never answers stops a `serve`
// with a message instead of a silent hang.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "child_process.h"
#include "e2e/shared_instance.h"
#include "store/keyed_lock.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Longer than the lock time-out of every connection (10 s), far shorter
// than a hang.
constexpr auto kWithinLockTimeout = 40s;

class TwoServersStoppedTest : public ::testing::Test, protected SharedInstance {
 protected:
  void SetUp() override {
    if (suite_engine() != store::EngineKind::kPostgres)
      GTEST_SKIP() << "SQLite has one writer by nature: a stopped writer holds the file";
    make_instance(store::EngineKind::kPostgres, "&application_name=" + application);
    // Outside the test's own transactions, whose view of the activity stays
    // as it was at their first look.
    watch.emplace(store::Database::open(place->address()));
    add_category(5, "wire", "wire", 10);
    add_category(6, "local", "local", 10);
  }

  static httplib::Result add(const ServerProcess& server, const std::string& cookie,
                             const std::string& category, const std::string& title) {
    return SharedInstance::add(
        server, cookie, title,
        {{"CategoryID", category}, {"CategoryName", "c" + category}, {"Auditing", "-1"}});
  }

  static bool added(const httplib::Result& res) {
    return res && res->body.find("The article has been added.") != std::string::npos &&
           res->body.find(" Error ") == std::string::npos;
  }

  // How many of this test's servers' connections are in `state` with the
  // lock of category 5 granted (or waited for).
  long long backends(const std::string& state, bool granted) {
    return watch
        ->query(
            "SELECT count(*) FROM pg_stat_activity a JOIN pg_locks l ON l.pid = a.pid WHERE "
            "a.application_name = ? AND a.state = ? AND l.locktype = 'advisory' AND l.granted = ? "
            "AND l.classid = hashtext(current_schema() || ':category')::oid AND l.objid = "
            "hashtext('5')::oid AND "
            "l.objsubid = 2",
            {application, state, granted ? 1 : 0})
        .field(0)
        .integer();
  }

  bool wait_for_backend(const std::string& state, bool granted) {
    for (const auto until = Clock::now() + 20s; Clock::now() < until;
         std::this_thread::sleep_for(20ms))
      if (backends(state, granted) > 0) return true;
    return false;
  }

  // What this test's servers' connections do, for a failure's message.
  std::string activity() {
    std::string said;
    for (store::Cursor c = watch->query(
             "SELECT state, coalesce(wait_event, '') || ' ' || coalesce((SELECT "
             "string_agg(locktype || ':' || granted, ',') FROM pg_locks l WHERE l.pid = a.pid), "
             "''), query FROM pg_stat_activity a WHERE application_name = ?",
             {application});
         !c.eof(); c.next())
      said += c.field(0).text() + " [" + c.field(1).text() + "] " + c.field(2).text() + "\n";
    return said;
  }

  // The servers' connections carry a name of this test alone, so that it
  // finds them among other tests' in the server's activity.
  const std::string application = own_application_name("orvo_stopped_");
  std::optional<store::Database> watch;
};

// Server B is frozen right after its ADD took category 5's lock, its
// transaction open. A logs in and adds to category 6, C counts a view; an
// ADD to category 5 fails within the lock time-out and says why; once B goes
// on, its ADD completes.
TEST_F(TwoServersStoppedTest, AServerStoppedInsideAnAddHoldsUpOnlyItsCategory) {
  ServerProcess a(paths.root, {"--jobs", "2"}, "a"), b(paths.root, {"--jobs", "2"}, "b"),
      c(paths.root, {"--jobs", "2"}, "c");
  const std::string cookie = log_in_admin(a);
  ASSERT_TRUE(added(add(a, cookie, "6", "Counted")));
  const std::string counted =
      db->query("SELECT NewsID FROM News WHERE Title = 'Counted'").field(0).text();

  // B goes on whatever fails below, so that its stop at the end is heard.
  const std::unique_ptr<ServerProcess, void (*)(ServerProcess*)> resume_b(
      &b, [](ServerProcess* s) { ::kill(s->pid(), SIGCONT); });
  std::future<httplib::Result> stopped_add;
  // The test's own transaction holds the category while B's ADD arrives, so
  // that B is frozen with the lock its ADD asked for and no step later.
  db->transaction([&] {
    store::lock_key(*db, "category", "5");
    stopped_add = std::async(std::launch::async, [&] { return add(b, cookie, "5", "Frozen"); });
    ASSERT_TRUE(wait_for_backend("active", false)) << "B's ADD never waited for category 5:\n"
                                                   << activity();
    ASSERT_EQ(::kill(b.pid(), SIGSTOP), 0);
  });
  ASSERT_TRUE(wait_for_backend("idle in transaction", true)) << "B's ADD never took category 5:\n"
                                                             << activity();

  struct Step {
    const char* what;
    std::function<bool()> done;
  } steps[] = {
      {"log-in on A", [&] { return !log_in_admin(a).empty(); }},
      {"ADD to another category on A", [&] { return added(add(a, cookie, "6", "Beside")); }},
      {"view count on C",
       [&] {
         auto res = c.client().Get("/ClickCount.asp?NewsID=" + counted);
         return res && res->status == 200 && res->body.find("document.write") != std::string::npos;
       }},
  };
  for (const Step& step : steps) {
    std::future<bool> done = std::async(std::launch::async, step.done);
    ASSERT_EQ(done.wait_for(kWithinLockTimeout), std::future_status::ready) << step.what;
    EXPECT_TRUE(done.get()) << step.what;
  }

  auto same = std::async(std::launch::async, [&] { return add(a, cookie, "5", "Waiting"); });
  ASSERT_EQ(same.wait_for(kWithinLockTimeout), std::future_status::ready);
  const httplib::Result refused = same.get();
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->body.find(" Error "), std::string::npos) << refused->body;
  EXPECT_NE(refused->body.find("lock time-out"), std::string::npos) << refused->body;
  EXPECT_EQ(db->query("SELECT count(*) FROM News WHERE Title = 'Waiting'").field(0).integer(), 0);

  ASSERT_EQ(::kill(b.pid(), SIGCONT), 0);
  ASSERT_EQ(stopped_add.wait_for(kWithinLockTimeout), std::future_status::ready);
  const httplib::Result resumed = stopped_add.get();
  EXPECT_TRUE(added(resumed)) << (resumed ? resumed->body : "no answer");
  EXPECT_EQ(db->query("SELECT count(*) FROM News WHERE Title = 'Frozen' AND CategoryID = '5'")
                .field(0)
                .integer(),
            1);
}

// A loopback port that completes the TCP handshake and then says nothing.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
        ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      throw std::runtime_error("cannot listen on a loopback port");
    port_ = ntohs(at.sin_port);
    accepter_ = std::thread([this] {
      // Accepted and held open, never read from nor written to.
      while (!stopping_) {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client >= 0) held_.push_back(client);
      }
    });
  }
  ~SilentListener() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    accepter_.join();
    for (const int client : held_) ::close(client);
    ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::vector<int> held_;
  std::thread accepter_;
};

TEST(ServeSilentDatabase, StopsWithinTwentySecondsNamingTheAddressWithoutItsPassword) {
  TempDir dir;
  const fs::path root = dir.path() / "site";
  app::InitOptions init;
  init.admin_password = kPassword;
  app::create_instance(root, init);
  SilentListener listener;
  const std::string address =
      "postgresql://editor:hidden-word@127.0.0.1:" + std::to_string(listener.port()) + "/news";
  std::ofstream(app::InstancePaths(root).admin / "conn.asp")
      << "<%\r\nDim QXData\r\nQXData=\"" << address << "\"\r\n%>\r\n";

  const fs::path log = dir.path() / "serve.log";
  const auto started = Clock::now();
  bench::Child serve(
      {ORVOPRO_PROGRAM, "serve", root.string(), "--host", "127.0.0.1", "--port", "0"}, log);
  while (serve.running() && Clock::now() - started < 25s) std::this_thread::sleep_for(50ms);
  ASSERT_FALSE(serve.running()) << "serve still runs after 25 s against a silent database";
  EXPECT_LT(Clock::now() - started, 20s);
  EXPECT_NE(serve.wait(), 0);
  const std::string said = read_file(log);
  EXPECT_NE(said.find("postgresql://editor@127.0.0.1:" + std::to_string(listener.port()) + "/news"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("timeout"), std::string::npos) << said;
  EXPECT_EQ(said.find("hidden-word"), std::string::npos) << said;
}

}  // namespace
}  // namespace orvo::testing
