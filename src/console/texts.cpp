/*
 * Holds the console's wording and looks it up by name. The built-in table decides which names
 * exist: the constructor walks it, lets the site's language file override each entry, and keeps
 * the results in one map that the other methods only read. A key that stands in the language file
 * but not in the table is therefore never loaded. Both format and view work from that same map, so
 * a text reads the same whether code or a template asks for it.
 */
#include "console/texts.h"

#include "base/text.h"
#include "front/language_file.h"

namespace orvo::console {

// To add a text, give it a name that is not yet in the table and wording in both languages. The
// two versions must use the same placeholder numbers, but may put them in a different order,
// because format goes by the number and not by the position. When a name occurs twice, the
// constructor keeps the first entry.
const std::vector<BuiltinText>& builtin_texts() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid; the language guarantees that this first call is thread-safe. Some names are never
  // written out where they are used: the regeneration form joins "Type" and a digit, and the
  // settings page takes labels, hints and problems from data. Search for such parts before
  // renaming or removing an entry.
  static const std::vector<BuiltinText> texts = {
      {"Name", "News administration", "新闻管理"},
      {"SkipToContent", "Skip to the content", "跳到正文"},
      {"Menu", "Console menu", "管理菜单"},
      {"Home", "Home", "首页"},
      {"AddArticle", "Add article", "添加文章"},
      {"Articles", "Articles", "文章列表"},
      {"Regenerate", "Regenerate pages", "重新生成页面"},
      {"Topics", "Special topics", "专题"},
      {"EventLog", "Event log", "事件日志"},
      {"PublicSite", "Public site", "网站前台"},
      {"LogOut", "Log out", "退出"},
      {"LogIn", "Log in", "登录"},
      {"LoginTitle", "Log in", "登录"},
      {"UserName", "User name", "用户名"},
      {"Password", "Password", "密码"},
      {"LoginWrong", "The user name or the password is wrong.", "用户名或密码错误。"},
      {"LoginTooMany", "Too many failed log-ins. Try again in %1 seconds.",
       "登录失败次数过多，请在 %1 秒后重试。"},
      {"LoginUnreadable", "The user table cannot be read; see the event log.",
       "无法读取用户表，请查看事件日志。"},
      {"HomeTitle", "Console home", "管理首页"},
      {"NewErrors", "%1 new error lines in the event log since you last read it.",
       "自上次查看以来，事件日志中有 %1 条新的错误记录。"},
      {"ReadEvents", "Read the event log", "查看事件日志"},
      {"Categories", "Categories", "栏目"},
      {"Category", "Category", "栏目"},
      {"Actions", "Actions", "操作"},
      {"Refresh", "Refresh", "更新"},
      {"RefreshIndex", "Refresh site index", "更新首页"},
      {"NoCategories", "The site has no categories yet.", "网站还没有栏目。"},
      {"Latest", "Latest articles", "最新文章"},
      {"NoArticles", "No articles yet.", "还没有文章。"},
      {"ConsolePages", "Console pages", "管理页面"},
      {"Title", "Title", "标题"},
      {"Date", "Date", "日期"},
      {"State", "State", "状态"},
      {"StateAll", "All", "全部"},
      {"StateApproved", "Approved", "已审核"},
      {"StatePending", "Not approved", "未审核"},
      {"NewArticleTitle", "New article", "添加文章"},
      {"ModifyArticleTitle", "Change the article", "修改文章"},
      {"Article", "Article", "文章"},
      {"ChooseCategory", "Choose a category", "请选择栏目"},
      {"TitleColor", "Title colour", "标题颜色"},
      {"Subtitle", "Subtitle", "副标题"},
      {"SubtitleColor", "Subtitle colour", "副标题颜色"},
      {"Body", "Body", "正文"},
      {"BodyHtml", "Body (HTML)", "正文（HTML）"},
      {"Insert", "Insert into the body", "插入到正文"},
      {"InsertPageBreak", "Insert page break", "插入分页符"},
      {"InsertLink", "Insert link", "插入链接"},
      {"InsertImage", "Insert image", "插入图片"},
      {"LinkPrompt", "Address of the link:", "链接地址："},
      {"ImagePrompt", "Address of the image:", "图片地址："},
      {"UploadImage", "Upload an image into the body", "上传图片到正文"},
      {"Upload", "Upload", "上传"},
      {"UploadDone", "Uploaded:", "已上传："},
      {"UploadFailed", "Upload failed:", "上传失败："},
      {"UploadHint", "PNG, JPEG, GIF or WebP, at most %1 MB.",
       "PNG、JPEG、GIF 或 WebP，最大 %1 MB。"},
      {"UploadNoFile", "Choose an image file first.", "请先选择图片文件。"},
      {"UploadNotImage", "The file is not a PNG, JPEG, GIF or WebP image.",
       "该文件不是 PNG、JPEG、GIF 或 WebP 图片。"},
      {"UploadTooLarge", "The image is larger than %1 MB.", "图片超过 %1 MB。"},
      {"UploadNoFolder", "The site has no image folder (RemoteImageSavePath) set.",
       "网站没有设置图片目录（RemoteImageSavePath）。"},
      {"NotPage", "Keep the article on one page", "不分页"},
      {"Details", "Details", "详细信息"},
      {"Keywords", "Keywords", "关键字"},
      {"KeywordsHint", "Separate keywords with |", "多个关键字用 | 分隔"},
      {"Author", "Author", "作者"},
      {"Editor", "Editor", "编辑"},
      {"Source", "Source", "来源"},
      {"SourceUrl", "Source address", "来源地址"},
      {"DateHint", "Empty means now.", "留空表示当前时间。"},
      {"Clicks", "Clicks", "点击数"},
      {"Topic", "Special topic", "所属专题"},
      {"NoTopic", "None", "无"},
      {"Placements", "Where the article is listed", "文章显示位置"},
      {"Placement1", "Lists of the site's front page (1)", "网站首页的列表（1）"},
      {"Placement2", "Lists of its category's index page (2)", "所在栏目首页的列表（2）"},
      {"Placement3", "Sub-category lists of the parent categories' pages (3)",
       "上级栏目页面中的子栏目列表（3）"},
      {"Picture", "Picture", "图片"},
      {"PicPath", "Picture address", "图片地址"},
      {"PicDepict", "Picture caption", "图片说明"},
      {"Publishing", "Publishing", "发布"},
      {"Headline", "Headline: the article only links to an outside address",
       "标题新闻：文章只链接到外部地址"},
      {"ObjUrl", "Outside address", "外部地址"},
      {"Recommended", "Recommended", "推荐"},
      {"Approved", "Approved", "已审核"},
      {"MoveHint", "Move it to another category from the article list.",
       "请在文章列表中将其移动到其他栏目。"},
      {"ApprovedHint", "Approve or withdraw it in the article list.",
       "请在文章列表中审核或取消审核。"},
      {"Publish", "Publish", "发布"},
      {"SaveChanges", "Save changes", "保存修改"},
      {"Preview", "Preview", "预览"},
      {"Cancel", "Cancel", "取消"},
      {"PreviewBanner",
       "Preview: nothing has been stored; the published page may list other articles.",
       "预览：尚未保存任何内容；发布后的页面列表可能不同。"},
      {"PreviewNoCategory", "Choose the article's category to preview it.",
       "请先选择文章的栏目再预览。"},
      {"ViewPublicPage", "View the public page", "查看前台页面"},
      {"Refused", "The article was not stored: %1", "文章没有保存：%1"},
      {"AlreadySent", "This form had been sent already; it stored the article below, once.",
       "此表单已经提交过；它只保存了下面这篇文章一次。"},
      {"FormExpired",
       "This form is no longer valid (the server restarted or you logged in again). Check it and "
       "send it again.",
       "此表单已失效（服务器已重启或您已重新登录）。请检查后重新提交。"},
      {"NoSuchArticle", "There is no article %1.", "没有编号为 %1 的文章。"},
      {"ListTitle", "Articles: %1", "文章列表：%1"},
      {"ChooseListCategory", "Choose the category whose articles to list.",
       "请选择要列出文章的栏目。"},
      {"WithSubcategories", "With sub-categories", "包括子栏目"},
      {"SearchTitleKeywords", "Search in titles and keywords", "在标题和关键字中搜索"},
      {"From", "From", "从"},
      {"To", "To", "到"},
      {"Filter", "Filter", "筛选"},
      {"ResetFilters", "Show all", "显示全部"},
      {"BadDates", "The dates of the filter must be dates (YYYY-MM-DD); they were left out.",
       "筛选日期格式应为 YYYY-MM-DD，已忽略。"},
      {"ListSummary", "%1 articles, page %2 of %3.", "共 %1 篇文章，第 %2 页，共 %3 页。"},
      {"Select", "Select", "选择"},
      {"PageNo", "Page", "页码"},
      {"Reviews", "Reviews", "评论"},
      {"PublicPage", "Public page", "前台页面"},
      {"View", "View", "查看"},
      {"WithSelected", "With the selected articles", "对所选文章"},
      {"Approve", "Approve", "审核"},
      {"Withdraw", "Withdraw", "取消审核"},
      {"Delete", "Delete", "删除"},
      {"ConfirmDelete", "Delete the selected articles and their pages?",
       "确定删除所选文章及其页面吗？"},
      {"MoveTo", "Move to", "移动到"},
      {"Move", "Move", "移动"},
      {"NoArticlesFound", "No articles match.", "没有符合条件的文章。"},
      {"Pages", "Pages", "分页"},
      {"RefTitle", "Regenerate pages", "重新生成页面"},
      {"WhatToWrite", "What to write", "生成内容"},
      {"Type1", "Article pages", "文章页面"},
      {"Type5", "Review pages", "评论页面"},
      {"Type2", "Category index pages", "栏目首页"},
      {"Type3", "Category sub-pages", "栏目分页"},
      {"Type4", "The site's front page", "网站首页"},
      {"Period", "Period (optional)", "时间段（可选）"},
      {"PeriodHint", "Only articles dated within the period; both dates or none.",
       "只处理此时间段内的文章；两个日期都填或都不填。"},
      {"Start", "Start", "开始"},
      {"Progress", "Progress of the regeneration", "生成进度"},
      {"BackHome", "Back to the console home", "返回管理首页"},
      {"EventsTitle", "Event log", "事件日志"},
      {"EventsSummary", "The newest %1 lines; %2 are new since you last read the log.",
       "最新的 %1 条记录；其中 %2 条是上次查看以来新增的。"},
      {"New", "new", "新"},
      {"NoEvents", "The event log is empty.", "事件日志为空。"},
      {"TopicsTitle", "Special topics", "专题管理"},
      {"TopicsLater",
       "Special topics are managed in the next part of the console, which is not here yet. The "
       "article editor already lets you choose a topic.",
       "专题管理将在管理后台的下一部分提供，目前尚未完成。在文章编辑页面中已可选择所属专题。"},
      // The settings page and the event log's pages.
      {"Settings", "Settings", "系统设置"},
      {"SettingsTitle", "Site settings", "网站设置"},
      {"SettingsSaved", "The settings are saved.", "设置已保存。"},
      {"SettingsRefused", "Nothing was saved: correct the fields marked below.",
       "未保存任何设置：请修改下面标出的字段。"},
      {"SettingsAdminOnly", "Only administrators (class \"Admin\") may change the settings.",
       "只有管理员（\"Admin\" 类用户）可以修改网站设置。"},
      {"Save", "Save", "保存"},
      {"SetLanguage", "Language", "语言"},
      {"SetTimeOut", "Session time-out (minutes)", "会话超时（分钟）"},
      {"SetDomain", "Site address", "网站地址"},
      {"SetDomainHint", "A host name with an optional port, without \"http://\".",
       "主机名，可带端口，不含 \"http://\"。"},
      {"SetWordSize", "Characters per article page", "每页文章字数"},
      {"SetReviewCount", "Reviews per review page", "每页评论数"},
      {"SetReviewTemplet", "Review page template", "评论页模板"},
      {"SetImageFolder", "Folder for remote images", "远程图片保存目录"},
      {"SetImageFolderHint",
       "Relative to the site root, names separated by \"/\"; made on save. Empty keeps remote "
       "images where they are.",
       "相对于网站根目录，用 \"/\" 分隔；保存时创建。留空则不保存远程图片。"},
      {"SetPhotoNews", "Picture marker of list items", "图片新闻标记"},
      {"SetIndexPath", "Site index page", "网站首页文件"},
      {"SetIndexPathHint",
       "Relative to the site root, for example index.htm; its folder is made on save.",
       "相对于网站根目录，例如 index.htm；保存时创建其目录。"},
      {"SetIndexTemplet", "Site index template", "网站首页模板"},
      {"SetAtUp", "Write the site index when asked to", "允许生成网站首页"},
      {"BadLanguage", "Choose one of the language files of the site.", "请选择网站已有的语言文件。"},
      {"BadWholeNumber", "A whole number of at least 1.", "请填写不小于 1 的整数。"},
      {"BadDomain", "A host name or address with an optional port, such as example.com:8080.",
       "请填写主机名或地址，可带端口，例如 example.com:8080。"},
      {"BadFolder", "Folder names separated by \"/\", below the site root.",
       "请填写网站根目录下的目录名，用 \"/\" 分隔。"},
      {"BadIndexPath", "A file path below the site root, names separated by \"/\".",
       "请填写网站根目录下的文件路径，用 \"/\" 分隔。"},
      {"FolderNotMade", "The folder cannot be made.", "无法创建该目录。"},
      {"EventsPage", "Page %1 of %2, %3 entries in all, newest first.",
       "第 %1 页，共 %2 页，共 %3 条记录，最新的在前。"},
      {"EventError", "error", "错误"},
  };
  return texts;
}

// Settles every text up front, so later lookups touch no file and cannot fail on one. Each entry
// starts with its built-in wording and is replaced only if the language file has the key, which
// lets an older file supply some texts while the table supplies the rest.
Texts::Texts(const std::filesystem::path& language_file, std::string_view language) {
  // Lower-casing first makes "zh-CN", "ZH" and "zh-tw" all count as Chinese. Any other code, an
  // empty one included, gets English.
  const bool chinese = text::to_lower(language).starts_with("zh");
  // One object for the whole loop, asked once per name.
  front::LanguageFile file;
  // Turns false at the first failure and stays so; the loop must still go on, because the
  // remaining names need their built-in texts in the map.
  bool readable = true;
  for (const BuiltinText& builtin : builtin_texts()) {
    // The fallback is in place before the file is asked, so neither a missing key nor an exception
    // can leave the entry without a text.
    std::string value = chinese ? builtin.zh : builtin.en;
    if (readable) {
      try {
        // The key in the file carries the prefix, the key in the map does not: "Home" is read as
        // "console_Home" and stored as "Home". The assignment happens after the call has
        // succeeded, so a throw here leaves the built-in value untouched.
        if (auto found = file.text(language_file, std::string(kKeyPrefix) + builtin.name))
          value = std::move(*found);
      } catch (const std::exception&) {
        // Stops further attempts on a file that has failed once. Texts already taken from it in
        // earlier rounds stay in the map.
        readable = false;  // the built-in texts stand in for the whole file
      }
    }
    // Runs for every table entry, whether or not the file was readable, so the map ends up with
    // all built-in names.
    texts_.emplace(builtin.name, std::move(value));
  }
}

// Returns a copy, which the caller may keep or change without touching the map. An unknown name
// comes back as itself, so a mistyped key is visible on the page instead of leaving a gap.
std::string Texts::operator()(std::string_view name) const {
  // The map's std::less<> lets it be searched with a string_view directly, without building a
  // std::string first.
  const auto found = texts_.find(name);
  return found == texts_.end() ? std::string(name) : found->second;
}

// Fills "%1" from the first value, "%2" from the second and so on. The text "%1 articles, page %2
// of %3." with "12", "1" and "2" becomes "12 articles, page 1 of 2." A placeholder may occur more
// than once, and a value whose number does not occur is dropped silently.
std::string Texts::format(std::string_view name, std::initializer_list<std::string> values) const {
  const std::string templ = (*this)(name);
  // Copied into a vector because an initializer_list cannot be indexed with brackets.
  const std::vector<std::string> parts(values);
  std::string out;
  // One scan of the text: a value that holds "%2" is not filled in again.
  for (size_t i = 0; i < templ.size(); ++i) {
    // The index of the value the next character would name: '1' gives 0, '2' gives 1. A character
    // below '1', such as a space or '0', gives a negative difference that wraps to a huge size_t
    // and so fails the range test below. At the last character there is nothing to look at, and
    // parts.size() makes the same test fail.
    const size_t n = i + 1 < templ.size() ? static_cast<size_t>(templ[i + 1] - '1') : parts.size();
    // Both conditions are needed: a '%' with no matching value stays in the text as it is. With
    // two values, "%3" is copied unchanged, and so is the sign at the end of "100%". In UTF-8 the
    // bytes of a Chinese character are never equal to '%', so going byte by byte does not split
    // one.
    if (templ[i] == '%' && n < parts.size()) {
      out += parts[n];
      // Skips the digit; the loop's own step has already accounted for the '%'. Without this the
      // digit would be printed after the value.
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

// Builds a new object on each call. Placeholders are left unfilled here, so a template that uses a
// text with "%1" gets the sign as it stands. The login form puts this object under "t", which
// keeps these names apart from the page's own, such as "problem".
View Texts::view() const {
  View v;
  for (const auto& [name, value] : texts_) v.set(name, value);
  return v;
}

}  // namespace orvo::console
