// The server's connections over whole requests: requests one after another
// share one connection, a request that fails half-way through a write
// leaves nothing open for the next one, and connections the database
// server dropped are not lent again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/escape.h"
#include "base/failure.h"
#include "front/context.h"
#include "host/serving_site.h"
#include "store/db_error.h"

namespace orvo::testing {
namespace {

constexpr const char* kPage = "/admin/news/NewsSave.asp";

// The administration page, unless the request asks for one of the test's
// own runs of it: `write` adds one to the session time-out on a lent
// connection; the `fail...` runs change it too but never commit, each in
// its own way of going wrong.
void page_or_test_run(const host::ObjectContext& objects) {
  const std::string run = objects.request->value("run");
  if (run.empty()) return app::run_component(objects);
  front::Context ctx(objects);
  ctx.database = store::lend_or_open(ctx.pools(), objects.request->value("db"));
  store::Database& db = ctx.db();
  if (run == "write") {
    db.transaction([&] { db.execute("UPDATE Config SET STimeOut = STimeOut + 1"); });
    return;
  }
  if (run == "drop-own") {
    // The connection ends under the request, which carries on without it.
    try {
      db.query("SELECT pg_terminate_backend(pg_backend_pid())");
    } catch (const store::ConnectionLost&) {
    }
    return;
  }
  const auto change = [&] { db.execute("UPDATE Config SET STimeOut = 777"); };
  if (run == "fail-in-transaction") {
    // Caught, as the page's error handler catches what an operation throws.
    try {
      db.transaction([&] {
        change();
        throw Failure(failure_number::kInvalidArgument, "failed half-way");
      });
    } catch (const Failure&) {
    }
    return;
  }
  // A transaction the code opened by hand and forgot, the request ending
  // by an exception or as if all went well.
  db.execute_script("BEGIN");
  change();
  if (run == "fail-in-open-transaction")
    throw Failure(failure_number::kInvalidArgument, "failed half-way");
}

class PooledConnectionsTest : public ::testing::Test {
 protected:
  long timeout_minutes() const {
    store::Database db = store::Database::open(site.paths().db);
    return static_cast<long>(db.query("SELECT STimeOut FROM Config").field(0).integer());
  }
  // Runs one of the test's runs and returns the status of the answer.
  int run(const std::string& name) {
    const auto res = site.client().Get(std::string(kPage) + "?run=" + name +
                                       "&db=" + text::encode_url_component(site.paths().db));
    return res ? res->status : -1;
  }
  host::HttpHost& host() { return site.host(); }
  store::ConnectionPool& pool() { return host().pools().of(site.paths().db); }

  ServingSite site{{}, page_or_test_run};
};

TEST_F(PooledConnectionsTest, RequestsOneAfterAnotherShareOneConnection) {
  site.add_articles(3);
  const std::string cookie = site.log_in();
  for (int i = 0; i < 30; ++i) {
    const auto res = site.client().Get(std::string(kPage) + "?result=upcategory&CategoryID=1",
                                       {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    ASSERT_EQ(res->body.find("Error"), std::string::npos) << res->body;
  }
  EXPECT_EQ(host().pools().opened(), 1u);
  EXPECT_EQ(pool().idle(), 1u);
}

// Whatever way a write fails, the next request's write is not caught up in
// it: it lands, and the failed one does not.
TEST_F(PooledConnectionsTest, AWriteThatFailsHalfWayLeavesNoTransactionForTheNextRequest) {
  const long before = timeout_minutes();
  long expected = before;
  for (const char* failing :
       {"fail-in-transaction", "fail-in-open-transaction", "fail-left-open-transaction"}) {
    run(failing);
    ASSERT_EQ(run("write"), 200) << failing;
    ++expected;
    EXPECT_EQ(timeout_minutes(), expected) << "after " << failing;
  }
  // A transaction rolled back keeps its connection; the others cost theirs.
  EXPECT_EQ(host().pools().opened(), 3u);
}

TEST_F(PooledConnectionsTest, ConnectionsTheServerDroppedAreNotLentAgain) {
  if (suite_engine() != store::EngineKind::kPostgres)
    GTEST_SKIP() << "a SQLite file has no server to drop connections";
  // Three connections in the pool, each with its server process.
  std::vector<std::int64_t> backends;
  {
    std::vector<store::Lease> held;
    for (int i = 0; i < 3; ++i) held.push_back(pool().lend());
    for (store::Lease& db : held)
      backends.push_back(db->query("SELECT pg_backend_pid()").field(0).integer());
  }
  ASSERT_EQ(pool().idle(), 3u);
  const size_t opened = host().pools().opened();
  // As a restart of the database server would, or an administrator.
  store::Database admin = store::Database::open(site.paths().db);
  for (const std::int64_t pid : backends)
    ASSERT_EQ(admin.query("SELECT pg_terminate_backend(?, 5000)", {pid}).field(0).integer(), 1);

  const long before = timeout_minutes();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(run("write"), 200);
  EXPECT_EQ(timeout_minutes(), before + 3);
  // The dead ones were closed, and one new connection served all three.
  EXPECT_EQ(host().pools().opened(), opened + 1);
  EXPECT_EQ(pool().idle(), 1u);
}

// A connection lost while a request used it ends with the request, although
// the request itself ended well.
TEST_F(PooledConnectionsTest, AConnectionLostDuringARequestIsNotLentAgain) {
  if (suite_engine() != store::EngineKind::kPostgres)
    GTEST_SKIP() << "a SQLite file has no server to drop connections";
  ASSERT_EQ(run("write"), 200);
  ASSERT_EQ(pool().idle(), 1u);
  const size_t opened = host().pools().opened();
  ASSERT_EQ(run("drop-own"), 200);
  EXPECT_EQ(pool().idle(), 0u);
  const long before = timeout_minutes();
  ASSERT_EQ(run("write"), 200);
  EXPECT_EQ(timeout_minutes(), before + 1);
  EXPECT_EQ(host().pools().opened(), opened + 1);
}

}  // namespace
}  // namespace orvo::testing
