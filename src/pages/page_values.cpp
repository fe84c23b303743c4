/*
 * Keeps looked-up values in memory for the page writers: a getter fills its optional or map entry
 * on the first successful call and answers later calls from there. The references and pointers it
 * gives out lead into this object, and std::map does not move its nodes, so they hold while the
 * object lives. Nothing clears an entry, so a setting changed in the database after its first read
 * is not seen.
 */
#include "pages/page_values.h"

#include "site/site_paths.h"
#include "store/links.h"
#include "store/settings.h"

namespace orvo::pages {

long PageValues::word_size() {
  if (!word_size_)
    word_size_ =
        static_cast<long>(store::settings::word_size(desk_.db()).field("WordSize").integer());
  return *word_size_;
}

const std::string& PageValues::your_domain() {
  if (!your_domain_)
    your_domain_ = store::settings::your_domain(desk_.db()).field("YourDomain").text();
  return *your_domain_;
}

const PageValues::ReviewSettings& PageValues::review_settings() {
  if (!review_) {
    store::Cursor config = store::settings::review_settings(desk_.db());
    review_ = ReviewSettings{config.field("ReviewTemplet").text(),
                             static_cast<long>(config.field("ReviewCount").integer())};
  }
  return *review_;
}

const std::vector<std::pair<store::Value, store::Value>>& PageValues::link_names() {
  if (!link_names_) {
    std::vector<std::pair<store::Value, store::Value>> rows;
    // Collected in a local first, so a throw halfway through the rows leaves link_names_ unset
    // instead of holding half a list.
    for (store::Cursor row = store::links::linked_names(desk_.db()); !row.eof(); row.next())
      rows.emplace_back(row.field("UrlName"), row.field("UrlPath"));
    link_names_ = std::move(rows);
  }
  return *link_names_;
}

const std::optional<std::pair<std::string, std::string>>& PageValues::source(
    const std::string& name) {
  if (const auto found = sources_.find(name); found != sources_.end()) return found->second;
  store::Cursor row = store::links::source(desk_.db(), name);
  std::optional<std::pair<std::string, std::string>> source;
  if (!row.eof()) source.emplace(row.field("SourceName").text(), row.field("SourceUrl").text());
  // A name without a row is kept as nullopt too, so it costs one query, not one at each use.
  return sources_.emplace(name, std::move(source)).first->second;
}

const std::string& PageValues::text(std::string_view key) {
  if (const auto found = texts_.find(key); found != texts_.end()) return found->second;
  std::string text = desk_.text(key);
  // Not kept when empty: that may be the result of a failure, which shows at each use.
  if (text.empty()) return empty_;
  return texts_.emplace(std::string(key), std::move(text)).first->second;
}

const std::string* PageValues::navigation(const std::vector<std::string>& chain) const {
  const auto found = navigation_.find(chain);
  return found == navigation_.end() ? nullptr : &found->second;
}

// emplace does not overwrite: a second bar for the same chain is dropped, and pointers already
// given out by navigation stay good.
void PageValues::keep_navigation(const std::vector<std::string>& chain, std::string bar) {
  navigation_.emplace(chain, std::move(bar));
}

}  // namespace orvo::pages
