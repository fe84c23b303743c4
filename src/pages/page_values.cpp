#include "pages/page_values.h"

#include "front/lang.h"
#include "front/request_paths.h"
#include "site/site_paths.h"
#include "store/links.h"
#include "store/settings.h"

namespace orvo::pages {

long PageValues::word_size() {
  if (!word_size_)
    word_size_ =
        static_cast<long>(store::settings::word_size(ctx_.db()).field("WordSize").integer());
  return *word_size_;
}

const std::string& PageValues::your_domain() {
  if (!your_domain_)
    your_domain_ = store::settings::your_domain(ctx_.db()).field("YourDomain").text();
  return *your_domain_;
}

const PageValues::ReviewSettings& PageValues::review_settings() {
  if (!review_) {
    store::Cursor config = store::settings::review_settings(ctx_.db());
    review_ = ReviewSettings{config.field("ReviewTemplet").text(),
                             static_cast<long>(config.field("ReviewCount").integer())};
  }
  return *review_;
}

const std::vector<std::pair<store::Value, store::Value>>& PageValues::link_names() {
  if (!link_names_) {
    std::vector<std::pair<store::Value, store::Value>> rows;
    for (store::Cursor row = store::links::linked_names(ctx_.db()); !row.eof(); row.next())
      rows.emplace_back(row.field("UrlName"), row.field("UrlPath"));
    link_names_ = std::move(rows);
  }
  return *link_names_;
}

const std::optional<std::pair<std::string, std::string>>& PageValues::source(
    const std::string& name) {
  if (const auto found = sources_.find(name); found != sources_.end()) return found->second;
  store::Cursor row = store::links::source(ctx_.db(), name);
  std::optional<std::pair<std::string, std::string>> source;
  if (!row.eof()) source.emplace(row.field("SourceName").text(), row.field("SourceUrl").text());
  return sources_.emplace(name, std::move(source)).first->second;
}

const std::string& PageValues::text(std::string_view key) {
  if (const auto found = texts_.find(key); found != texts_.end()) return found->second;
  std::string text = front::lang(ctx_, key);
  // Not kept when empty: that may be the result of a failure, which shows at each use.
  if (text.empty()) return empty_;
  return texts_.emplace(std::string(key), std::move(text)).first->second;
}

const std::string& PageValues::request_news_id() {
  if (!request_news_id_) request_news_id_ = ctx_.request().value("NewsID");
  return *request_news_id_;
}

const std::string& PageValues::root_url() {
  if (root_url_.empty()) root_url_ = front::allpath(ctx_);
  return root_url_;
}

const std::filesystem::path& PageValues::site_root() {
  if (!site_root_) site_root_ = front::site_root_folder(ctx_);
  return *site_root_;
}

const std::string* PageValues::navigation(const std::vector<std::string>& chain) const {
  const auto found = navigation_.find(chain);
  return found == navigation_.end() ? nullptr : &found->second;
}

void PageValues::keep_navigation(const std::vector<std::string>& chain, std::string bar) {
  navigation_.emplace(chain, std::move(bar));
}

}  // namespace orvo::pages
