// What a request tells the server's sitemap writer, when the server has one:
// that something the sitemap lists has changed. The writer rewrites the
// sitemap a moment later, once for a burst of such requests, so that the
// request itself need not read every article to do it.
#pragma once

#include <string>

namespace orvo::host {

class SitemapMarks {
 public:
  // The sitemap is to be written again, its addresses below `root_url`
  // ("http://example.org/"). Thread-safe; returns at once.
  virtual void mark_stale(std::string root_url) = 0;

 protected:
  ~SitemapMarks() = default;
};

}  // namespace orvo::host
