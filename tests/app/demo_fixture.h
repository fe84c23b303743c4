// A demo instance made by `init --demo` in a temporary folder, and its pages.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/instance.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {

// The constructor runs the whole init, so the pages exist as soon as the object does. A test that
// compares engines passes its engine explicitly; the others take the suite's.
class DemoInstance {
 public:
  explicit DemoInstance(const std::string& address = app::InitOptions{}.address,
                        store::EngineKind engine = suite_engine())
      : place_(engine, dir_.path() / "data" / "news.db") {
    app::create_instance(dir_.path(), {.admin_password = "admin password",
                                       .demo = true,
                                       .address = address,
                                       .database = place_.for_init()});
  }
  std::filesystem::path root() const { return dir_.path(); }
  // For a PostgreSQL instance this is the database's address and not a file path; Database::open
  // takes either.
  std::string db_file() const { return app::InstancePaths(dir_.path()).db; }
  std::string page(const std::string& below_site_root) const {
    return read_file(dir_.path() / "public" / below_site_root);
  }
  // Every page of the public site; the administration's own files excepted.
  std::vector<std::filesystem::path> pages() const {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    const fs::path site = dir_.path() / "public";
    // The loop keeps the iterator itself, because only the iterator can be told not to descend
    // into the folder it stands on.
    for (auto it = fs::recursive_directory_iterator(site); it != fs::recursive_directory_iterator();
         ++it) {
      if (it->is_directory() && it->path() == site / "admin") it.disable_recursion_pending();
      if (it->is_regular_file() && it->path().extension() == ".htm") found.push_back(it->path());
    }
    return found;
  }

 private:
  // Must stay declared before place_, whose constructor argument uses this path; place_ is also
  // destroyed first, while the folder still exists.
  TempDir dir_;
  TestDatabase place_;
};

}  // namespace orvo::testing
