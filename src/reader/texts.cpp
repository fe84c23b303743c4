/*
 * Keeps the wording of the public scripts in one table and fills a value into a text when it is
 * asked for. The table goes to the base class with the key prefix and the language file. A caller
 * then asks by name, or hands over a Message made earlier, such as the problem `search_terms`
 * returns, whose name is spelled as in the table.
 */
#include "reader/texts.h"

namespace orvo::reader {

const std::vector<BuiltinText>& builtin_texts() {
  // Built on the first call and kept until the program ends, so the returned reference stays good.
  // Names stand here without `kKeyPrefix`.
  static const std::vector<BuiltinText> texts = {
      // The short page of a script that cannot do what was asked.
      {"Back", "Back", "返回"},
      // The review form's script.
      {"ReviewRefused", "Your review was not sent", "您的评论没有发送"},
      {"ReviewByForm", "Reviews are sent with the form of an article page.",
       "评论须通过文章页面的表单发送。"},
      {"NoSuchArticle", "There is no such article.", "没有这篇文章。"},
      {"ReviewEmpty", "The review is empty.", "评论内容为空。"},
      {"NameTooLong", "The name is longer than %1 characters.", "名字超过 %1 个字符。"},
      {"ReviewTooLong", "The review is longer than %1 characters.", "评论超过 %1 个字符。"},
      {"TooManyReviews",
       "More than %1 reviews a minute came from your address. Please wait a minute.",
       "您的地址一分钟内发送的评论超过 %1 条，请稍等一分钟。"},
      {"ReviewThanks", "Thank you for your review", "感谢您的评论"},
      {"ReviewHeld", "It will show on the site once it is approved.",
       "评论审核通过后将显示在网站上。"},
      // The search page.
      {"Home", "Home", "首页"},
      {"Search", "Search", "搜索"},
      {"SearchTitle", "Search: %1", "搜索：%1"},
      {"SearchEmpty", "Type a word to search for.", "请输入要搜索的词。"},
      {"SearchTooLong", "The search is longer than %1 characters.", "搜索内容超过 %1 个字符。"},
      {"SearchTooManyWords", "The search has more than %1 words.", "搜索词超过 %1 个。"},
      {"NoMatch", "No article matches.", "没有符合的文章。"},
      {"NoMoreResults", "There are no more results.", "没有更多结果了。"},
      {"OneMatch", "1 article matches.", "找到 1 篇文章。"},
      {"Matches", "%1 articles match.", "找到 %1 篇文章。"},
      {"Previous", "Previous", "上一页"},
      {"Next", "Next", "下一页"},
  };
  return texts;
}

// `language` is only a view, so a copy is kept for `language()`.
Texts::Texts(const std::filesystem::path& language_file, std::string_view language)
    : PageTexts(builtin_texts(), kKeyPrefix, language_file, language), language_(language) {}

std::string Texts::operator()(const Message& message) const {
  // One replacement only: a value that holds "%1" is not filled in again.
  std::string out = (*this)(message.name);
  // {"SearchTooLong", "100"} gives "The search is longer than 100 characters."; a text without the
  // mark, such as "SearchEmpty", comes back unchanged and its value is ignored.
  if (const size_t at = out.find("%1"); at != std::string::npos) out.replace(at, 2, message.value);
  return out;
}

}  // namespace orvo::reader
