/*
 * Checks that erase_user picks sessions by their stored UserName and spares the id given as second
 * argument, or none if that is empty. Sessions of other users and those without a name stay, and
 * set_value on an unknown id does not create a session.
 */
#include "host/session_store.h"

#include <gtest/gtest.h>

namespace orvo::host {
namespace {

TEST(SessionStore, ErasingAUserEndsHisSessionsButTheOneKeptAndNoOneElses) {
  MemorySessionStore store;
  const std::string kept = store.create({{"UserName", "ed"}, {"UserPassword", "h1"}}, 20);
  const std::string other = store.create({{"UserName", "ed"}, {"UserPassword", "h1"}}, 20);
  const std::string ann = store.create({{"UserName", "ann"}}, 20);
  const std::string nameless = store.create({}, 20);
  store.erase_user("ed", kept);
  EXPECT_TRUE(store.find(kept));
  EXPECT_FALSE(store.find(other));
  EXPECT_TRUE(store.find(ann));
  EXPECT_TRUE(store.find(nameless));
  store.erase_user("ann", "");
  EXPECT_FALSE(store.find(ann));

  store.set_value(kept, "UserPassword", "h2");
  EXPECT_EQ(store.find(kept)->at("UserPassword"), "h2");
  store.set_value("no such id", "UserPassword", "h3");  // nothing to change
  EXPECT_FALSE(store.find("no such id"));
}

}  // namespace
}  // namespace orvo::host
