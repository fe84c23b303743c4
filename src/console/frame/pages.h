// The console's pages, each answering one request of a logged-in user (see
// `with_user`), and the login form. Addresses:
//
//   /admin/base/menu.asp             home: categories, latest articles, new errors
//   /admin/news/NewsAdd.asp          the editor (?CategoryName=&CategoryID= new, ?NewsID= change)
//   /admin/news/NewsDraft.asp        POST of the editor's draft buttons: keep, submit,
//                                    schedule, unschedule, delete (?DraftID= in the editor)
//   /admin/news/NewsPreview.asp      POST of the editor form: the first page, nothing stored
//   /admin/news/NewsUpload.asp       POST of an image (field ImageFile): its address, as text
//   /admin/news/NewsManage.asp       the article list, with filters and bulk actions; without
//                                    CategoryID every category's articles and drafts
//   /admin/news/PublishState.asp     ?NewsID=: whether the site shows its last change, as JSON
//   /admin/news/Done.asp             ?did=&NewsID=: the outcome of a console run, its articles
//   /admin/news/NewsRef.asp          the regeneration form
//   /admin/base/Events.asp           the event log
//   /admin/Specialty/SpecialtyManage.asp  topic categories (Admin changes them) and,
//                                    ?SpecialtyID=, their topics (?SpecialtyNewsID= one)
//   /admin/news/ReviewManage.asp     the latest reviews (?NewsID= of one article); delete
//   /admin/base/UserManage.asp       users and their permission keys (Admin only)
//   /admin/base/Password.asp         the user's own password
//   /admin/news/CategoryManage.asp   the category tree; add, change, delete (Admin only)
//   /admin/news/CategoryPreview.asp  POST of that form: one template expanded, nothing stored
//   /admin/base/Config.asp           the site settings (class "Admin" only)
//   /admin/news/Autosave.asp         the user's unsaved editor text, for the editor's script
//   /admin/news/NewsRevisions.asp    ?NewsID=: its kept versions, the changes between two
//                                    (&From=&To=, RevNo or "current"), a restore of one
//   /admin/news/EditLease.asp        POST Target= (and End=1): the editor's heartbeat, as JSON
//   /admin/news/Media.asp            the media library: pictures, uploads, alt texts, uses
//                                    (?format=json for the editor's picker)
#pragma once

#include <map>
#include <string>
#include <vector>

#include "console/articles/article_form.h"
#include "console/frame/category_tree.h"
#include "console/frame/form_tokens.h"
#include "console/frame/frame.h"
#include "console/topics/topic_categories.h"
#include "console/topics/topic_form.h"
#include "host/site_pages.h"

namespace orvo::console {

host::SiteAnswer home_page(Frame& frame);
host::SiteAnswer editor_page(Frame& frame, FormTokens& tokens);
// The editor showing `form` with a fresh token, and a notice and a problem
// above it ("" for none).
host::SiteAnswer editor_with(Frame& frame, FormTokens& tokens, const ArticleForm& form,
                             std::string_view notice, std::string_view problem, int status = 200);
host::SiteAnswer draft_page(Frame& frame, FormTokens& tokens);
host::SiteAnswer preview_page(Frame& frame);
host::SiteAnswer upload_page(Frame& frame);
host::SiteAnswer list_page(Frame& frame);
// The list of every category's articles and drafts (NewsManage.asp without CategoryID).
host::SiteAnswer site_list_page(Frame& frame);
host::SiteAnswer publish_state_page(Frame& frame);
host::SiteAnswer done_page(Frame& frame);  // where a console run that succeeded lands
host::SiteAnswer regen_page(Frame& frame);
host::SiteAnswer events_page(Frame& frame);
host::SiteAnswer topics_page(Frame& frame);
host::SiteAnswer reviews_page(Frame& frame, FormTokens& tokens);
host::SiteAnswer revisions_page(Frame& frame, FormTokens& tokens);
host::SiteAnswer edit_lease_page(Frame& frame);
host::SiteAnswer media_page(Frame& frame);

// What the topics page shows: the category `category.id` names (with the
// category form as typed when it was refused), the topic form, and a notice
// or problem above them (texts, "" for none).
struct TopicsShown {
  TopicCategory category{};
  std::map<std::string, std::string> category_problems{};  // field -> text name
  std::string rename_ask{};  // the question before a folder change, "" for none
  TopicForm topic{};
  std::map<std::string, std::string> topic_problems{};
  std::string notice{}, problem{};
  int status = 200;
};
host::SiteAnswer topics_with(Frame& frame, const TopicsShown& shown);
host::SiteAnswer users_page(Frame& frame);     // /admin/base/UserManage.asp, for Admin only
host::SiteAnswer password_page(Frame& frame);  // /admin/base/Password.asp
host::SiteAnswer category_page(Frame& frame);
host::SiteAnswer category_preview_page(Frame& frame);
host::SiteAnswer settings_page(Frame& frame);
host::SiteAnswer autosave_page(Frame& frame);

// The login form page, in the site's language.
std::string login_form(const ConsoleSetup& setup, const host::LoginState& state);

// The category tree as the templates list it: id, chain, name, depth, and
// the addresses of its editor and list.
View category_items(const std::vector<CategoryNode>& tree);

}  // namespace orvo::console
