/*
 * Compares two states of a site folder file by file. snapshot_site reads each state into a map
 * from relative path to contents, with the moments of writing masked, so that two runs at
 * different times can be equal. compare_sites walks two such maps side by side, and
 * describe_differences turns the result into a report grouped by kind of page.
 * remove_generated_files clears the folder between the two states, so a snapshot of the first has
 * to be taken before it.
 */
#include "e2e/site_snapshot.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace orvo::testing {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTrailerStart = "<!--Published Date:";
constexpr std::string_view kTrailerCredit = "   Power by ";

// Binary mode keeps line breaks as they are on disk, so a change from \r\n to \n counts as a
// difference.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string file_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Each text between `open` and `close` becomes `mask`.
void mask_between(std::string& text, std::string_view open, std::string_view close,
                  std::string_view mask) {
  // The search resumes after the inserted mask, so the mask is never searched itself. An opening
  // mark without its closing one ends the work and leaves the rest as it was.
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t start = at + open.size();
    const size_t end = text.find(close, start);
    if (end == std::string::npos) return;
    text.replace(start, end - start, mask);
    at = start + mask.size();
  }
}

// The instance's own files, which no regeneration writes.
bool instance_own(const std::string& relative) {
  return relative.starts_with("admin/") || relative.starts_with("UploadFiles/") ||
         relative.starts_with("demo-pictures/") || relative == "site.css" ||
         relative == "favicon.ico";
}

bool date_folder(std::string_view name) {
  // Only the shape is checked: 20050301 passes, and so would 99999999.
  return name.size() == 8 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "news_3.htm": a name, "_", digits, an extension.
bool numbered_page(const std::string& name) {
  const size_t underscore = name.rfind('_');
  const size_t dot = name.rfind('.');
  // At least one character has to stand between the two: in "news_3.htm" they are at 4 and 6,
  // while "news_.htm" has them at 4 and 5 and is rejected. Without this, all_of would accept the
  // empty range.
  if (underscore == std::string::npos || dot == std::string::npos || dot < underscore + 2)
    return false;
  return std::all_of(name.begin() + static_cast<long>(underscore) + 1,
                     name.begin() + static_cast<long>(dot),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Line breaks and tabs shown, so that one excerpt stays on one line.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// Shows up to 100 bytes on each side of `at`. When the text ends at `at`, because it is the
// beginning of the other one, nothing follows the [HERE].
std::string excerpt(const std::string& text, size_t at) {
  const size_t from = at > 100 ? at - 100 : 0;
  return "..." + shown(std::string_view(text).substr(from, at - from)) + "[HERE]" +
         shown(std::string_view(text).substr(std::min(at, text.size()), 100)) + "...";
}

const char* kind_name(SiteDifference::Kind kind) {
  switch (kind) {
    case SiteDifference::Kind::kMissing:
      return "missing";
    case SiteDifference::Kind::kExtra:
      return "extra";
    case SiteDifference::Kind::kDifferent:
      return "different";
  }
  return "?";
}

// The snapshots have to be the two that `d` was found in: at() throws for a path that is not
// there.
void describe_one(std::ostringstream& out, const SiteDifference& d, const SiteSnapshot& expected,
                  const SiteSnapshot& got) {
  if (d.kind == SiteDifference::Kind::kMissing) {
    out << "    not written; the regeneration's begins: "
        << shown(expected.at(d.path).substr(0, 200)) << "\n";
    return;
  }
  if (d.kind == SiteDifference::Kind::kExtra) {
    out << "    no regeneration writes it; it begins: " << shown(got.at(d.path).substr(0, 200))
        << "\n";
    return;
  }
  const std::string& want = expected.at(d.path);
  const std::string& have = got.at(d.path);
  // Given both ends, mismatch stops at the shorter text, so a file that was only cut off parts at
  // its own size.
  const auto parted = std::mismatch(want.begin(), want.end(), have.begin(), have.end());
  const size_t at = static_cast<size_t>(parted.first - want.begin());
  const long line = 1 + std::count(want.begin(), want.begin() + static_cast<long>(at), '\n');
  out << "    line " << line << ", byte " << at << " (sizes " << want.size() << " regenerated, "
      << have.size() << " published)\n"
      << "    regenerated: " << excerpt(want, at) << "\n"
      << "    published:   " << excerpt(have, at) << "\n";
}

// Up to `n` of the differences, the first of each kind of page in turn, so
// that the few shown stand for every kind that differs.
std::vector<const SiteDifference*> spread_over_kinds(const std::vector<SiteDifference>& all,
                                                     const std::vector<std::string>& topic_folders,
                                                     size_t n) {
  // Each round takes at most one difference from each kind. With n = 3, five article pages and one
  // feed, round 0 takes one of each and round 1 a second article. The bound min(n, all.size())
  // ends the loop when there are fewer than n differences.
  std::map<std::string, std::vector<const SiteDifference*>> by_kind;
  for (const SiteDifference& d : all) by_kind[page_kind(d.path, topic_folders)].push_back(&d);
  std::vector<const SiteDifference*> chosen;
  for (size_t round = 0; chosen.size() < std::min(n, all.size()); ++round)
    for (const auto& [kind, of_kind] : by_kind)
      if (round < of_kind.size() && chosen.size() < n) chosen.push_back(of_kind[round]);
  return chosen;
}

}  // namespace

std::string mask_write_moments(std::string_view path, std::string text) {
  // The trailer line opens a page: only its time of day is the moment.
  if (text.starts_with(kTrailerStart)) {
    // The credit has to be on the first line; a match further down belongs to the page's content,
    // and the text is then left alone. It cannot begin inside the opening mark, so the length
    // below is never negative.
    const size_t end = text.find(kTrailerCredit);
    const size_t line_end = text.find('\n');
    if (end != std::string::npos && (line_end == std::string::npos || end < line_end))
      text.replace(kTrailerStart.size(), end - kTrailerStart.size(), "<time>");
  }
  const std::string name = file_name(path);
  // Matched by file name, so it covers the site's feed and those of the categories; the path's
  // folder plays no part.
  if (name == "rss.xml") mask_between(text, "<lastBuildDate>", "</lastBuildDate>", "<time>");
  // A page's day is that of its file's last change: a run over midnight moves it.
  if (name == "sitemap.xml") mask_between(text, "<lastmod>", "</lastmod>", "<day>");
  return text;
}

SiteSnapshot snapshot_site(const fs::path& site_root) {
  SiteSnapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(site_root)) {
    if (!entry.is_regular_file()) continue;
    // Relative paths with forward slashes let snapshots of different folders be compared, and they
    // are the form page_kind expects.
    const std::string relative = fs::relative(entry.path(), site_root).generic_string();
    snapshot[relative] = mask_write_moments(relative, contents(entry.path()));
  }
  return snapshot;
}

void remove_generated_files(const fs::path& site_root) {
  // The files are gathered first and removed afterwards, because removing entries during the walk
  // could disturb the iterator. Folders stay, even when they become empty.
  std::vector<fs::path> generated;
  for (const auto& entry : fs::recursive_directory_iterator(site_root))
    if (entry.is_regular_file() &&
        !instance_own(fs::relative(entry.path(), site_root).generic_string()))
      generated.push_back(entry.path());
  for (const fs::path& file : generated) fs::remove(file);
}

// The first match decides, so the order counts: an rss.xml in a topic folder is a category feed,
// and an index page there is a topic page. The case of the name matters too: "index." is the
// site's index at the top, "Index." a category's. For "wire/20050301/f3.htm" the last folder is
// eight digits, which makes it an article page.
std::string page_kind(std::string_view path, const std::vector<std::string>& topic_folders) {
  const std::string name = file_name(path);
  const size_t slash = path.rfind('/');
  const std::string folder(slash == std::string_view::npos ? "" : path.substr(0, slash));
  const std::string top = folder.substr(0, folder.find('/'));
  if (path == "sitemap.xml") return "sitemap";
  if (name == "rss.xml") return folder.empty() ? "site feed" : "category feed";
  if (!folder.empty() &&
      std::find(topic_folders.begin(), topic_folders.end(), top) != topic_folders.end())
    return "topic page";
  if (folder.empty() && name.starts_with("index.")) return "site index";
  if (name.starts_with("Index.")) return "category index";
  if (date_folder(file_name(folder)))
    return name.starts_with("qx-") ? "review page" : "article page";
  if (!folder.empty() && numbered_page(name)) return "category sub-page";
  return "other";
}

// A merge of two sequences that relies on both snapshots iterating in ascending path order. The
// smaller path is the one the other side lacks: with a, c expected and b, c found, a is missing, b
// is extra and c is compared. Once one side is used up, the rest of the other is reported in the
// same way.
std::vector<SiteDifference> compare_sites(const SiteSnapshot& expected, const SiteSnapshot& got) {
  std::vector<SiteDifference> differences;
  auto e = expected.begin();
  auto g = got.begin();
  while (e != expected.end() || g != got.end()) {
    if (g == got.end() || (e != expected.end() && e->first < g->first)) {
      differences.push_back({SiteDifference::Kind::kMissing, e->first});
      ++e;
    } else if (e == expected.end() || g->first < e->first) {
      differences.push_back({SiteDifference::Kind::kExtra, g->first});
      ++g;
    } else {
      if (e->second != g->second)
        differences.push_back({SiteDifference::Kind::kDifferent, e->first});
      ++e, ++g;
    }
  }
  return differences;
}

std::string describe_differences(const std::vector<SiteDifference>& differences,
                                 const SiteSnapshot& expected, const SiteSnapshot& got,
                                 const std::vector<std::string>& topic_folders, size_t detailed) {
  std::ostringstream out;
  out << differences.size() << " of " << expected.size()
      << " regenerated files differ from the published site (" << got.size() << " files)\n";
  // kind of page -> missing, extra, different
  std::map<std::string, std::map<std::string, long>> counts;
  // Only combinations that occur get an entry, so the summary prints no zero counts.
  for (const SiteDifference& d : differences)
    ++counts[page_kind(d.path, topic_folders)][kind_name(d.kind)];
  for (const auto& [page, by_kind] : counts) {
    out << "  " << page << ":";
    for (const auto& [kind, n] : by_kind) out << " " << n << " " << kind;
    out << "\n";
  }
  // The counts above cover all the differences; only the excerpts are limited, to `detailed` of
  // them.
  for (const SiteDifference* d : spread_over_kinds(differences, topic_folders, detailed)) {
    out << "  " << d->path << " (" << page_kind(d->path, topic_folders) << ", "
        << kind_name(d->kind) << ")\n";
    describe_one(out, *d, expected, got);
  }
  return out.str();
}

}  // namespace orvo::testing
