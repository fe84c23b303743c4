#include "engine/follow_up.h"

#include "base/escape.h"
#include "base/text.h"
#include "front/lang.h"
#include "front/request_paths.h"
#include "site/site_paths.h"

namespace orvo::engine {

namespace {

// A value in a link inside an onclick's string: a query value, then a JavaScript
// string, then an attribute. Ordinary text comes out as typed.
std::string in_button(std::string_view value) {
  return text::escape_js_in_attribute(text::encode_link_component(value));
}

// A part of the article file link's address, inside a quoted href.
std::string in_href(std::string_view value) {
  return text::escape_html(text::encode_link_component(value));
}

std::string button(const std::string& label, const std::string& onclick) {
  return "<input type=\"button\" value=\"" + label + "\" class=button80 onclick=\"" + onclick +
         "\">";
}

}  // namespace

FollowUp build_follow_up(Context& ctx, const news::NewsForm& f) {
  const host::Request& r = ctx.request();
  const std::string name = in_button(r.value("CategoryName"));
  const std::string id = in_button(r.value("CategoryID"));
  FollowUp b;
  // As it stands inside the buttons' onclick strings.
  b.category_query = "CategoryPath=" + in_button(f.category_path) + "&CategoryName=" + name +
                     "&CategoryID=" + id + "&UpParentCategoryID=" + in_button(f.parent_category);
  b.keep_adding =
      button(lang(ctx, "NewsSave_News_KeepAdd"),
             "window.location='NewsAdd.asp?CategoryName=" + name + "&CategoryID=" + id + "'");
  const std::string root = front::allpath(ctx);
  const std::string file = f.file_name + "." + f.ext;
  b.file_link = "<font color=#c0c0c0>" + lang(ctx, "NewsSave_News_NewsFile") + "</font><a href='" +
                text::escape_html(root) + in_href(text::replace_all(f.folder_path, "\\", "/")) +
                in_href(text::replace_all(f.date_path, "\\", "/")) + "/" + in_href(file) +
                "' target=_blank>" + text::escape_html(file) + "</a><br>";
  b.back_to_list = button(
      lang(ctx, "NewsSave_Pro_OK"),
      "Movego(); window.location='NewsManage.asp?CategoryName=" + name + "&CategoryID=" + id + "'");
  // The refreshes act by GET: a browser that does not say where a request
  // comes from gets them run by the session's token only.
  const std::string token = ctx.session().value(host::kActionToken);
  const std::string token_query =
      token.empty() ? "" : std::string("&") + host::kActionToken + "=" + in_button(token);
  const auto refresh = [&](const char* key, const char* result) {
    return button(lang(ctx, key), std::string("window.location='NewsSave.asp?result=") + result +
                                      "&" + b.category_query + token_query + "'");
  };
  b.site_index = refresh("newsmanage_UpdateIndex", "upindex");
  b.current_category = refresh("newsmanage_UpDateCurrentPage", "upcategory");
  b.parent_categories = refresh("newsmanage_UPDateParentPage", "upparent");
  return b;
}

std::string standard_first_row(const FollowUp& b) {
  return b.site_index + b.current_category + "<br>";
}

std::string standard_second_row(const FollowUp& b) {
  return b.parent_categories + b.back_to_list;
}

}  // namespace orvo::engine
