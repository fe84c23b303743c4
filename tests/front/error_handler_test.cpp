/*
 * Checks how a failing operation is turned into a log entry and a line on the page. guarded() runs
 * an operation under a routine name, reports what it throws and returns false, so the caller goes
 * on; the exception that ends the request is the one it lets through.
 */
#include "front/error_handler.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/site_fixture.h"

namespace orvo::front {
namespace {

using orvo::testing::SiteFixture;
using orvo::testing::suite_engine;

// The log text has the error number and "LINE #12"; the page text drops the number and writes
// "LINE12".
TEST(ErrorHandler, DescribesAFailureForTheLogAndThePage) {
  const FailureTexts t = describe_failure("crtemplet", -2147217900, "Syntax error", 12);
  EXPECT_EQ(t.event_entry,
            "OrvoPro-2147217900 Syntax error LINE #12 Routine : OrvoPronewssave.crtemplet");
  EXPECT_EQ(t.page_line, " Error Syntax error LINE12 Routine : OrvoPronewssave.crtemplet");
}

TEST(ErrorHandler, AFailingOperationReportsOnceAndTheRequestGoesOn) {
  SiteFixture site;
  auto run = site.request({});
  Context ctx(run->objects());
  ctx.database = store::Database::open(site.db_file());

  std::string partial;
  unsigned line = 0;
  const bool ok = guarded(ctx, "crtemplet", [&] {
    partial = "half";
    // The failure is reported with the line of the query call, so the query must stay directly
    // below this statement.
    line = std::source_location::current().line() + 1;
    ctx.db().query("SELECT * FROM NoSuchTable");
    partial = "whole";
  });
  ctx.response().write("|next step");

  EXPECT_FALSE(ok);
  EXPECT_EQ(partial, "half");
  // The engine's own code and message.
  const bool pg = suite_engine() == store::EngineKind::kPostgres;
  const std::string message = pg ? "relation \"nosuchtable\" does not exist (SQLSTATE 42P01)"
                                 : "no such table: NoSuchTable";
  // 6844177 equals the SQLSTATE 42P01 read as a base 36 number: 4*36^4 + 2*36^3 + 25*36^2 + 0*36 +
  // 1.
  const std::string number = pg ? "6844177" : "1";
  // Double quotes in the message are escaped for the page but stay as they are in the log.
  const std::string expected_line = " Error " + text::replace_all(message, "\"", "&quot;") +
                                    " LINE" + std::to_string(line) +
                                    " Routine : OrvoPronewssave.crtemplet";
  EXPECT_EQ(run->response.body(), expected_line + "|next step");
  ASSERT_EQ(run->log.entries().size(), 1u);
  EXPECT_EQ(run->log.entries()[0], "OrvoPro" + number + " " + message + " LINE #" +
                                       std::to_string(line) +
                                       " Routine : OrvoPronewssave.crtemplet");
}

TEST(ErrorHandler, TheEndOfRequestPassesThroughEveryLevel) {
  SiteFixture site;
  auto run = site.request({});
  Context ctx(run->objects());
  std::vector<std::string> ran;
  const auto nested = [&] {
    guarded(ctx, "outer", [&] {
      guarded(ctx, "middle", [&] {
        guarded(ctx, "inner", [&] {
          ran.push_back("inner");
          end_request();
        });
        ran.push_back("after inner");
      });
      ran.push_back("after middle");
    });
    ran.push_back("after outer");
  };
  EXPECT_THROW(nested(), EndOfRequest);
  // No statement after a nested guarded() call ran, so no level swallowed the exception and
  // carried on.
  EXPECT_EQ(ran, std::vector<std::string>{"inner"});
  EXPECT_EQ(run->response.body(), "");
  EXPECT_TRUE(run->log.entries().empty());
}

TEST(ErrorHandler, AnyExceptionIsReported) {
  SiteFixture site;
  auto run = site.request({});
  Context ctx(run->objects());
  // A standard exception brings neither an error number nor a line, so both are reported as 0.
  guarded(ctx, "pronews", [] { throw std::out_of_range("index 7"); });
  EXPECT_EQ(run->response.body(), " Error index 7 LINE0 Routine : OrvoPronewssave.pronews");
  EXPECT_EQ(run->log.entries().at(0), "OrvoPro0 index 7 LINE #0 Routine : OrvoPronewssave.pronews");
}

}  // namespace
}  // namespace orvo::front
