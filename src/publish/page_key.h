// The name of one page of the site that a background writer rewrites: a
// kind and the values that pick the page, with one text form that the
// publish queue stores (store/publish_queue.h), so that two changes of the
// same page meet in one queue entry.
//
//   article:NEWSID            the pages of an article
//   review:NEWSID:PAGE        review page PAGE (from 1) of an article
//   category:CHAIN:PAGE       a category's index page (PAGE 0) or sub-page PAGE
//   category-feed:CHAIN       a category's rss.xml
//   topic:ID                  a special topic's page
//   site-index                the site's front page
//   site-feed                 the site's rss.xml
//   sitemap                   sitemap.xml
//
// CHAIN is a category chain, IDs root first ("3,17"). Numbers are decimal
// without leading zeros, so each page has exactly one text: `parse` refuses
// any other spelling and `text(parse(t)) == t` for every text it accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::publish {

struct PageKey {
  enum class Kind {
    kArticle,
    kReview,
    kCategory,
    kCategoryFeed,
    kTopic,
    kSiteIndex,
    kSiteFeed,
    kSitemap,
  };

  Kind kind = Kind::kSitemap;
  std::string chain;      // of a category page or feed
  std::int64_t id = 0;    // NewsID of an article or review page, SpecialtyNewsID of a topic
  std::int64_t page = 0;  // of a category (0: the index page) or a review page (from 1)

  static PageKey article(std::int64_t news_id) { return {Kind::kArticle, "", news_id, 0}; }
  static PageKey review(std::int64_t news_id, std::int64_t page) {
    return {Kind::kReview, "", news_id, page};
  }
  static PageKey category(std::string chain, std::int64_t page) {
    return {Kind::kCategory, std::move(chain), 0, page};
  }
  static PageKey category_feed(std::string chain) {
    return {Kind::kCategoryFeed, std::move(chain), 0, 0};
  }
  static PageKey topic(std::int64_t id) { return {Kind::kTopic, "", id, 0}; }
  static PageKey site_index() { return {Kind::kSiteIndex, "", 0, 0}; }
  static PageKey site_feed() { return {Kind::kSiteFeed, "", 0, 0}; }
  static PageKey sitemap() { return {Kind::kSitemap, "", 0, 0}; }

  // The stored form, as the table above gives it.
  std::string text() const;
  // The key of a stored form; none for a text `text` does not make.
  static std::optional<PageKey> parse(std::string_view text);

  // Where the page stands in the order of writing: a page is written before
  // the pages that link to it or list it. Articles 0, review pages 1,
  // category and topic pages 2, the site index 3, feeds 4, the sitemap 5.
  int rank() const;

  friend bool operator==(const PageKey&, const PageKey&) = default;
};

}  // namespace orvo::publish
