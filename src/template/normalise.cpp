#include "template/normalise.h"

#include <array>

#include "base/text.h"

namespace orvo::tmpl {

namespace {

struct Entry {
  std::string_view word;
  std::string_view canonical;
};

// The order matters: "Index" is rewritten inside "CIndex" before "CIndex"
// itself is, and the result is the same only because every canonical form
// has the letters of its word.
constexpr std::array<Entry, 54> kVocabulary = {{
    {"qx:loop", "qx:loop"},
    {"qx:NewsCount", "qx:newscount"},
    {"qx:NewsType", "qx:newstype"},
    {"Pic", "pic"},
    {"Depict", "depict"},
    {"HotNews", "hotnews"},
    {"AuNews", "aunews"},
    {"Index", "index"},
    {"CIndex", "cindex"},
    {"SCIndex", "scindex"},
    {"ZTNews", "ztnews"},
    {"UdlNews", "udlNews"},
    {"qx:NewsDate", "qx:newsdate"},
    {"qx:CategoryID", "qx:categoryid"},
    {"qx:Row", "qx:row"},
    {"qx:TitleNum", "qx:titlenum"},
    {"qx:KeyWord", "qx:keyword"},
    {"qx:Role", "qx:role"},
    {"qx:Condition", "qx:condition"},
    {"qx:Source", "qx:source"},
    {"qx:PicPath", "qx:picpath"},
    {"qx:Depict", "qx:depict"},
    {"qx:NewsPath", "qx:newspath"},
    {"qx:Click", "qx:click"},
    {"qx:ViewClick", "qx:viewclick"},
    {"qx:Navigation", "qx:navigation"},
    {"qx:PicSign", "qx:picsign"},
    {"qx:Title", "qx:title"},
    {"qx:sTitle", "qx:stitle"},
    {"qx:Content", "qx:content"},
    {"qx:ReviewPath", "qx:reviewpath"},
    {"qx:ReCount", "qx:recount"},
    {"qx:Review", "qx:review"},
    {"qx:Year", "qx:year"},
    {"qx:Month", "qx:month"},
    {"qx:Day", "qx:day"},
    {"qx:Hour", "qx:hour"},
    {"qx:Minute", "qx:minute"},
    {"qx:Second", "qx:second"},
    {"qx:CategoryPath", "qx:categorypath"},
    {"qx:CategoryName", "qx:categoryname"},
    {"qx:Author", "qx:author"},
    {"qx:Editer", "qx:editer"},
    {"qx:More", "qx:more"},
    {"qx:NextPage", "qx:nextpage"},
    {"qx:AscendPage", "qx:ascendpage"},
    {"qx:pagesize", "qx:pagesize"},
    {"qx:AllReviewCount", "qx:allreviewcount"},
    {"qx:Correlation", "qx:correlation"},
    {"qx:LastUpdate", "qx:lastupdate"},
    {"qx:page", "qx:page"},
    {"qx:more", "qx:more"},
    {"qx:reviewName", "qx:reviewname"},
    {"qx:reviewCount", "qx:reviewcount"},
}};

}  // namespace

std::string repchar(std::string_view text, std::string_view word, std::string_view replacement) {
  if (word.empty()) return std::string(text);
  const std::string needle = text::to_lower(word);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t at; (at = text::ifind(text, needle, pos)) != std::string_view::npos;
       pos = at + word.size()) {
    out.append(text, pos, at - pos);
    out.append(replacement);
  }
  out.append(text, pos);
  return out;
}

std::string crul(std::string_view text) {
  // Every canonical form has its word's letters, so the lower-cased text stays
  // the same from entry to entry: search it, lowered once, with a plain find
  // and write the canonical forms into the result at the same places.
  const std::string lowered = text::to_lower(text);
  std::string out(text);
  for (const Entry& e : kVocabulary) {
    const std::string word = text::to_lower(e.word);
    for (size_t at = lowered.find(word); at != std::string::npos;
         at = lowered.find(word, at + word.size()))
      out.replace(at, word.size(), e.canonical);
  }
  return out;
}

}  // namespace orvo::tmpl
