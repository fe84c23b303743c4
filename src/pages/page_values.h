// What the article and review page writers look up that stays the same from
// one page to the next: settings of `Config`, link names, sources, category
// rows, the site's root URL and folder, language texts, navigation bars.
//
// Each value is read at its first use through the desk it is bound to
// and kept; a read that fails is not kept, so it fails again, and is reported
// again, at the next use, as it did when every page read its own values.
// Bound to one desk (and its database) for as long as it lives: one
// article's pages, or a whole regeneration run on one thread.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "publish/desk.h"
#include "site/addresses.h"
#include "store/value.h"

namespace orvo::pages {

class PageValues {
 public:
  explicit PageValues(publish::Desk& desk) : desk_(desk), categories_(desk.db()) {}
  PageValues(const PageValues&) = delete;
  PageValues& operator=(const PageValues&) = delete;

  publish::Desk& desk() const { return desk_; }

  long word_size();
  const std::string& your_domain();
  struct ReviewSettings {
    std::string templet;
    long per_page = 0;
  };
  const ReviewSettings& review_settings();

  // `UrlManage` rows, highest `UrlID` first: name and address.
  const std::vector<std::pair<store::Value, store::Value>>& link_names();
  // The first `SourceManage` row of that name: name and address; null when none.
  const std::optional<std::pair<std::string, std::string>>& source(const std::string& name);

  site::CategoryLookup& categories() { return categories_; }

  // `Desk::text`; a text that came out empty is asked for again.
  const std::string& text(std::string_view key);
  const std::string& root_url() const { return desk_.root_url(); }
  const std::filesystem::path& site_root() const { return desk_.site_root(); }

  // The article navigation bar of a chain, once built.
  const std::string* navigation(const std::vector<std::string>& chain) const;
  void keep_navigation(const std::vector<std::string>& chain, std::string bar);

 private:
  publish::Desk& desk_;
  site::CategoryLookup categories_;
  std::optional<long> word_size_;
  std::optional<std::string> your_domain_;
  std::optional<ReviewSettings> review_;
  std::optional<std::vector<std::pair<store::Value, store::Value>>> link_names_;
  std::map<std::string, std::optional<std::pair<std::string, std::string>>, std::less<>> sources_;
  std::map<std::string, std::string, std::less<>> texts_;
  const std::string empty_;
  std::map<std::vector<std::string>, std::string> navigation_;
};

}  // namespace orvo::pages
