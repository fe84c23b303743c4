#include "console/texts.h"

#include "base/text.h"
#include "front/language_file.h"

namespace orvo::console {

const std::vector<BuiltinText>& builtin_texts() {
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
      // The users page.
      {"Users", "Users", "用户管理"},
      {"UsersTitle", "Users and permissions", "用户与权限"},
      {"UsersAdminOnly", "Only administrators (class Admin) may manage users.",
       "只有管理员（Admin 类）可以管理用户。"},
      {"UserClass", "Class", "用户类别"},
      {"ClassOrdinary", "ordinary", "普通用户"},
      {"ClassIUser", "IUser (moves only into his categories)", "IUser（只能移入指定栏目）"},
      {"ClassAdmin", "Admin (every permission)", "Admin（拥有全部权限）"},
      {"PermissionKeys", "Permission keys", "权限"},
      {"AddUser", "Add a user", "添加用户"},
      {"ChangeUser", "Change the user %1", "修改用户 %1"},
      {"NewPassword", "New password", "新密码"},
      {"PasswordKeepHint", "Leave empty to keep the password.", "留空则不修改密码。"},
      {"KeyGroupOwn", "His own articles", "自己的文章"},
      {"KeyGroupOthers", "Other users' articles", "其他用户的文章"},
      {"KeyGroupTopics", "Special topics", "专题"},
      {"KeyAdd", "Add articles", "添加文章"},
      {"KeyModify", "Change articles", "修改文章"},
      {"KeyDel", "Delete articles", "删除文章"},
      {"KeyMove", "Move articles", "移动文章"},
      {"KeyAuditing", "Approve and withdraw articles", "审核与取消审核"},
      {"KeyUnaudit", "A change withdraws the approval", "修改后取消审核"},
      {"KeyTopicAdd", "Add topics", "添加专题"},
      {"KeyTopicModify", "Change topics", "修改专题"},
      {"KeyTopicDel", "Delete topics", "删除专题"},
      {"KeyTopicUpdate", "Rewrite all topic pages", "更新全部专题页面"},
      {"MoveCategories", "Categories an IUser may move articles into", "IUser 可以移入文章的栏目"},
      {"Save", "Save", "保存"},
      {"ConfirmDeleteUser", "Delete this user?", "确定删除此用户？"},
      {"FormRefused", "Nothing was saved; see the marked fields.", "未保存，请查看标出的项目。"},
      {"UserNameEmpty", "The user name must not be empty.", "用户名不能为空。"},
      {"UserNameBad",
       "The user name must have no spaces at either end, no control characters, and at most 50 "
       "bytes.",
       "用户名首尾不能有空格，不能含控制字符，最长 50 字节。"},
      {"UserNameTaken", "Another user has this name.", "已有其他用户使用此用户名。"},
      {"PasswordEmpty", "A new user needs a password.", "新用户必须设置密码。"},
      {"ClassBad", "The class is Admin, IUser or ordinary.",
       "用户类别只能是 Admin、IUser 或普通用户。"},
      {"CategoriesBad", "A category is not a category ID.", "栏目编号无效。"},
      {"LastAdmin", "This is the last administrator; he keeps the class Admin.",
       "这是最后一个管理员，不能取消其 Admin 类别。"},
      {"LastAdminDelete", "The last administrator cannot be deleted.", "不能删除最后一个管理员。"},
      {"UserGone", "This user is no longer there.", "此用户已不存在。"},
      {"UserAdded", "The user was added.", "用户已添加。"},
      {"UserChanged", "The user was changed.", "用户已修改。"},
      {"UserDeleted", "The user was deleted.", "用户已删除。"},
      {"OwnPassword", "My password", "修改密码"},
      {"OwnPasswordTitle", "Change my password", "修改我的密码"},
      {"OldPassword", "Present password", "当前密码"},
      {"NewPasswordAgain", "New password again", "再次输入新密码"},
      {"OldPasswordWrong", "The present password is wrong.", "当前密码错误。"},
      {"PasswordsDiffer", "The two new passwords differ.", "两次输入的新密码不一致。"},
      {"PasswordChanged", "Your password was changed; your other sessions have ended.",
       "密码已修改，您的其他会话已结束。"},
      // The Categories page.
      {"CatMenu", "Categories", "栏目管理"},
      {"CatTitle", "Categories", "栏目管理"},
      {"CatTree", "Category tree", "栏目树"},
      {"CatNone", "There are no categories yet.", "还没有栏目。"},
      {"CatAdd", "Add a category", "添加栏目"},
      {"CatAddUnder", "add below", "添加子栏目"},
      {"CatChange", "Change the category", "修改栏目"},
      {"CatParent", "Parent category", "上级栏目"},
      {"CatTop", "(top level)", "（顶级栏目）"},
      {"CatName", "Name", "栏目名称"},
      {"CatFolder", "Folder", "栏目目录"},
      {"CatExt", "Page extension", "页面扩展名"},
      {"CatPageSize", "Articles per list page", "每页文章数"},
      {"CatUpParent", "Categories whose index pages follow this one (IDs, separated by \",\")",
       "需要同时更新首页的栏目（编号，用\",\"分隔）"},
      {"CatNewsTemplet", "Article page template", "文章页模板"},
      {"CatIndexTemplet", "Index page template", "栏目首页模板"},
      {"CatSubPageTemplet", "Sub-page template", "栏目分页模板"},
      {"CatSave", "Save", "保存"},
      {"CatDelete", "Delete", "删除"},
      {"CatSaved", "The category is saved.", "栏目已保存。"},
      {"CatDeleted", "The category is deleted.", "栏目已删除。"},
      {"CatRefused", "The category is not saved: see the fields marked below.",
       "栏目未保存：请查看下面标出的项目。"},
      {"CatGone", "There is no such category.", "没有这个栏目。"},
      {"CatNameMissing", "Give the category a name.", "请填写栏目名称。"},
      {"CatFolderNotPlain",
       "A folder is one plain name: not empty, not \".\" or \"..\", without \"/\", \"\\\" or "
       "control characters.",
       "目录必须是一个普通名称：不能为空，不能是\".\"或\"..\"，不能含有\"/\"、\"\\\"或控制字符。"},
      {"CatFolderTaken", "Another category under the same parent has this folder.",
       "同一上级栏目下已有栏目使用这个目录。"},
      {"CatExtNotPlain", "The extension is one plain name, without the dot (for example htm).",
       "扩展名必须是一个普通名称，不带点（例如 htm）。"},
      {"CatPageSizeBad", "Give a whole number of 1 or more.", "请填写 1 或更大的整数。"},
      {"CatUpParentBad", "Give category IDs separated by \",\", or nothing.",
       "请填写用\",\"分隔的栏目编号，或留空。"},
      {"CatUpParentMissing", "One of these IDs names no category.", "其中有编号不对应任何栏目。"},
      {"CatParentMissing", "There is no such parent category.", "没有这个上级栏目。"},
      {"CatParentCircle", "A category cannot sit below itself.", "栏目不能放在它自己下面。"},
      {"CatParentNotEmpty",
       "The category holds articles or sub-categories; move them before you move it.",
       "该栏目下有文章或子栏目，请先移走它们再移动该栏目。"},
      {"CatNotEmpty",
       "The category is not deleted: it holds %1 articles and %2 sub-categories. Move or delete "
       "them first.",
       "栏目未删除：其中有 %1 篇文章和 %2 个子栏目，请先移走或删除它们。"},
      {"CatRenameAsk",
       "The folder changes from \"%1\" to \"%2\". The pages already written stay in the old "
       "folder; nothing is moved. Press Save again to change it, then regenerate the category.",
       "目录将从\"%1\"改为\"%2\"。已生成的页面仍留在原目录中，不会移动。再次点击保存以确认修改，"
       "然后重新生成该栏目。"},
      {"CatSavedMoved",
       "The category is saved in its new folder. Its pages are still in the old one: regenerate "
       "the category.",
       "栏目已保存到新目录，但页面仍在原目录中：请重新生成该栏目。"},
      {"CatRegenerate", "Regenerate this category", "重新生成该栏目"},
      {"CatPreview", "Preview", "预览"},
      {"CatAdminOnly", "Only administrators (class \"Admin\") manage categories.",
       "只有管理员（Admin）可以管理栏目。"},
  };
  return texts;
}

Texts::Texts(const std::filesystem::path& language_file, std::string_view language) {
  const bool chinese = text::to_lower(language).starts_with("zh");
  front::LanguageFile file;
  bool readable = true;
  for (const BuiltinText& builtin : builtin_texts()) {
    std::string value = chinese ? builtin.zh : builtin.en;
    if (readable) {
      try {
        if (auto found = file.text(language_file, std::string(kKeyPrefix) + builtin.name))
          value = std::move(*found);
      } catch (const std::exception&) {
        readable = false;  // the built-in texts stand in for the whole file
      }
    }
    texts_.emplace(builtin.name, std::move(value));
  }
}

std::string Texts::operator()(std::string_view name) const {
  const auto found = texts_.find(name);
  return found == texts_.end() ? std::string(name) : found->second;
}

std::string Texts::format(std::string_view name, std::initializer_list<std::string> values) const {
  const std::string templ = (*this)(name);
  const std::vector<std::string> parts(values);
  std::string out;
  // One scan of the text: a value that holds "%2" is not filled in again.
  for (size_t i = 0; i < templ.size(); ++i) {
    const size_t n = i + 1 < templ.size() ? static_cast<size_t>(templ[i + 1] - '1') : parts.size();
    if (templ[i] == '%' && n < parts.size()) {
      out += parts[n];
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

View Texts::view() const {
  View v;
  for (const auto& [name, value] : texts_) v.set(name, value);
  return v;
}

}  // namespace orvo::console
