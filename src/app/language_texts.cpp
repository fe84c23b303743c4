/*
 * Builds the XML text of a language file for one of two languages. Three tables feed it: the one
 * below and those of the console and the reader, whose keys get a prefix. The language code picks
 * one column, and each entry becomes an element named after its key, with its text escaped, all
 * under a single element inside the root. The upgrade of existing language files parses this same
 * text and compares it by element name, so both the nesting and the names matter beyond this code.
 */
#include "app/language_texts.h"

#include <stdexcept>

#include "console/frame/texts.h"
#include "reader/texts.h"

namespace orvo::app {

namespace {

// Markup in texts is written with "[" and "]"; texts that end up inside
// script strings carry no double quotes.
struct Entry {
  // Written as an XML element name as it stands, without escaping, so it has to be a valid one: no
  // spaces, no markup and no digit in front.
  const char* key;
  // The wording for "en". Both wordings have to be given in each row: one left out would be a null
  // pointer, which xml_escape cannot take as a string_view.
  const char* en;
  const char* zh;
};

// Rows are written to the file in this order. Spaces at the start or end of a text belong to it
// and are kept: "In all " and " pages" would otherwise run into whatever stands next to them. The
// two columns may differ here, as in NewsSave_News_CheckMove_Wrong_2, where only the English text
// starts with a space.
constexpr Entry kTexts[] = {
    {"index_Encoding", "utf-8", "utf-8"},
    {"NewsSave_Pro_Succeed", "Done", "操作成功"},
    {"NewsSave_Pro_Wrong", "Not done", "操作失败"},
    {"NewsSave_Pro_OK", "OK", "确定"},
    {"NewsSave_Pro_Return", "Back", "返回"},
    {"NewsSave_Pro_Title", "Result", "操作结果"},
    {"menu_3", "You do not have the permission for this action.", "您没有执行此操作的权限。"},
    {"NewsSave_News_AddSucceed", "The article has been added.", "文章添加成功。"},
    {"NewsSave_News_AddWrong",
     "The article form is incomplete: a title, a category and a valid date are needed.",
     "文章内容不完整：需要标题、栏目和有效的日期。"},
    {"NewsSave_News_ModifySucceed", "The article has been changed.", "文章修改成功。"},
    {"NewsSave_News_Conflict",
     "The article was changed by someone else after you opened it; your changes were not stored.",
     "您打开文章后，其他人修改了这篇文章；您的修改未保存。"},
    {"NewsSave_News_TitleNews", "Headline: ", "标题新闻："},
    {"NewsSave_News_KeepAdd", "Add another", "继续添加"},
    {"NewsSave_News_NewsFile", "Article page: ", "文章页面："},
    {"NewsSave_News_UpIndex", "The site index page has been refreshed.", "首页已更新。"},
    {"NewsSave_News_Upcategory", "The pages of the category have been refreshed.",
     "栏目页面已更新。"},
    {"NewsSave_News_Upparent", "The pages of the parent categories have been refreshed.",
     "上级栏目页面已更新。"},
    {"NewsSave_News_DelSucceed", "The selected articles have been deleted.", "所选文章已删除。"},
    {"NewsSave_News_MoveNews", "The selected articles have been moved.", "所选文章已移动。"},
    {"NewsSave_News_AuditingNews", "The selected articles have been approved.", "所选文章已审核。"},
    {"NewsSave_News_UNAuditingNews", "The selected articles have been withdrawn.",
     "所选文章已取消审核。"},
    {"NewsSave_News_NoSelect", "Choose an action for the selected articles.",
     "请选择要执行的操作。"},
    {"NewsSave_News_NoSelectNews", "No article is selected.", "没有选择文章。"},
    {"newsmanage_UpdateIndex", "Refresh site index", "更新首页"},
    {"newsmanage_UpDateCurrentPage", "Refresh this category", "更新本栏目"},
    {"newsmanage_UPDateParentPage", "Refresh parent categories", "更新上级栏目"},
    {"NewsSave_News_CheckMove_NoSameness", "The articles are already in that category.",
     "文章已在该栏目中。"},
    {"NewsSave_News_CheckMove_NoSelect", "Choose the category to move the articles to.",
     "请选择目标栏目。"},
    {"NewsSave_News_CheckMove_Wrong_1", "[u]You may move articles only into your own categories.",
     "[u]您只能将文章移动到自己管理的栏目。"},
    {"NewsSave_News_CheckMove_Wrong_2", " Choose one of them.", "请重新选择。"},
    {"NewsSave_Specialty_AddSucceed", "The special topic has been added.", "专题添加成功。"},
    {"NewsSave_Specialty_ModifySucceed", "The special topic has been changed.", "专题修改成功。"},
    {"NewsSave_Specialty_DelSucceed", "The selected special topics have been deleted.",
     "所选专题已删除。"},
    {"NewsSave_Specialty_ReWrite", "All special-topic pages have been written anew.",
     "所有专题页面已重新生成。"},
    {"NewsSave_Specialty_Wrong",
     "The special topic is incomplete: title, file name, folder, extension and review template are "
     "needed.",
     "专题信息不完整：需要标题、文件名、目录、扩展名和评论模板。"},
    {"NewsSave_Specialty_CurrentPro", "Writing topic: ", "正在生成专题："},
    {"NewsSave_Specialty_CurrentTotal", "Done:", "已完成："},
    {"NewsSave_News_CreateSpecialtyWrong", "The special topic of the article no longer exists.",
     "文章所属的专题已不存在。"},
    {"NewsSave_Ref_Title", "Regenerating pages", "正在重新生成页面"},
    {"NewsSave_Ref_NotSelect", "Choose at least one category to regenerate.",
     "请至少选择一个栏目。"},
    {"NewsSave_Ref_1", "Articles in all: ", "文章总数："},
    {"NewsSave_Ref_2", "Article page: ", "文章页面："},
    {"NewsSave_Ref_3", "Writing the category pages...", "正在生成栏目页面……"},
    {"NewsSave_Ref_4", "All pages have been written.", "所有页面已生成。"},
    {"NewsSave_Ref_5", "You can close this window or go on working.",
     "您可以关闭此窗口或继续操作。"},
    {"NewsSave_Ref_6", "Category: ", "栏目："},
    {"NewsSave_Ref_7", "Review page: ", "评论页面："},
    {"NewsSave_Ref_Succeed", "The regeneration has finished.", "页面重新生成完毕。"},
    {"NewsSave_Ref_NotWritten",
     "Pages not written (they stay as they were): ", "未能生成的页面（保留原页面）："},
    {"NewsSave_Ref_Failures", "Failures: ", "错误："},
    {"NewsSave_Ref_Lost", "The run ended early: ", "生成提前结束："},
    {"NewsSave_Ref_REUpIndex", "The folder of the site index page does not exist.",
     "首页所在的目录不存在。"},
    {"NewsSave_CrHt_Content", "Article", "正文"},
    {"NewsSave_CrHt_Index", "Home", "首页"},
    {"NewsSave_CrHt_Total", "In all ", "共 "},
    {"NewsSave_CrHt_TotalPage", " pages", " 页"},
    {"NewsSave_CrHt_NextPage", "Next page", "下一页"},
    {"NewsSave_CrHt_AssendPage", "Previous page", "上一页"},
};

// Escapes the two characters that would start markup in element content, so "a<b & c" becomes
// "a&lt;b &amp; c". Quotes pass unchanged, so the result is not fit for an attribute value. Text
// that is already escaped gets escaped again. Going byte by byte does not harm the Chinese texts,
// since no byte of a multi-byte UTF-8 character equals "&" or "<".
std::string xml_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

}  // namespace

// The codes are also the file names that complete_language_files looks for, and it passes each one
// to language_file_xml, which throws for a code it does not know. A new language therefore needs a
// change in both functions and a column in all three tables.
std::vector<std::string> builtin_languages() {
  return {"en", "zh-CN"};
}

std::string language_file_xml(std::string_view code) {
  // Has to come first: below, whatever is not "en" is taken for Chinese.
  if (code != "en" && code != "zh-CN")
    throw std::invalid_argument("no built-in language " + std::string(code));
  const bool en = code == "en";
  // The texts element has to stay the first child of the root, because complete_language_files
  // reaches the texts through that position and not by name.
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language code=\"" +
                    std::string(code) + "\">\n<texts>\n";
  for (const Entry& e : kTexts)
    xml += "  <" + std::string(e.key) + ">" + xml_escape(en ? e.en : e.zh) + "</" + e.key + ">\n";
  // The console's texts, under their own prefix.
  for (const console::BuiltinText& e : console::builtin_texts()) {
    // The prefix keeps a console text apart from an entry of kTexts with the same name. Without it
    // the two would share an element name, and add_missing would take one for the other.
    const std::string key = std::string(console::kKeyPrefix) + e.name;
    xml += "  <" + key + ">" + xml_escape(en ? e.en : e.zh) + "</" + key + ">\n";
  }
  // The public scripts' texts, under theirs.
  for (const reader::BuiltinText& e : reader::builtin_texts()) {
    // Same scheme as for the console, with the prefix of the reader's scripts.
    const std::string key = std::string(reader::kKeyPrefix) + e.name;
    xml += "  <" + key + ">" + xml_escape(en ? e.en : e.zh) + "</" + key + ">\n";
  }
  xml += "</texts>\n</language>\n";
  return xml;
}

}  // namespace orvo::app
