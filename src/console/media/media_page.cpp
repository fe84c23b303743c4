// /admin/news/Media.asp: the media library, for whoever may store an image
// in a body (the key to add or to change articles).
//
//   GET                      the pictures, newest first, a page at a time (?Page=)
//   GET  ?format=json        the newest pictures for the editor's picker:
//                            {"items":[{"id","src","srcset","sizes","alt","uses",...}]}
//   POST Action=upload       the `MediaFile` files (one or several), each stored
//                            or refused on its own; &format=json answers
//                            {"items":[{"id"} or {"error"}]} for the page's script
//   POST Action=alt          MediaID, Alt: the text for readers who cannot see
//                            it; answers {"ok":true} or {"error"}, or the page
//                            with Return=page (the page's own form)
//   POST Action=delete       MediaID: the picture and its copies, when no
//                            article uses it
//
// The forms carry no one-time token: each does the same when sent twice,
// and the host refuses requests that another site starts.
#include <algorithm>

#include "base/json_text.h"
#include "base/text.h"
#include "console/articles/image_upload.h"
#include "console/frame/links.h"
#include "console/frame/page_links.h"
#include "console/frame/pages.h"
#include "console/media/media_item.h"
#include "front/permission.h"
#include "store/media.h"
#include "store/media_files.h"

namespace orvo::console {

namespace {

// Also the step of the list's offset: page 3 starts after (3 - 1) * 48 = 96 pictures.
constexpr long kPerPage = 48;
constexpr long kPickerItems = 200;
// Caps only the articles listed under a picture; the text beside them gives the full number of
// uses.
constexpr std::int64_t kUsersShown = 10;
// Compared with std::string::size, so it counts bytes: characters that take several bytes reach
// the limit sooner.
constexpr size_t kLongestAlt = 250;

// What a POST action hands to show: the two texts go into the view and the status becomes that of
// the whole page. A default one stands for a plain GET.
struct Outcome {
  std::string notice, problem;
  int status = 200;
};

host::SiteAnswer json_error(int status, std::string_view why) {
  return json_answer(status, "{\"error\":" + text::json_string(why) + "}");
}

// Gives nothing for a missing, non-numeric, zero or negative MediaID; delete_item and store_alt
// then answer as they do for a picture that does not exist.
std::optional<std::int64_t> media_id_of(const host::Request& fields) {
  const auto id = text::parse_integer(text::trim(fields.value("MediaID")));
  if (!id || *id <= 0) return std::nullopt;
  return static_cast<std::int64_t>(*id);
}

// An empty result means the image was stored; upload tests for that instead of looking at the enum
// again. The pixel limit is shown in whole millions, rounded down: 24,500,000 reads as 24.
std::string problem_text(const Texts& t, StoredImage::Problem problem, std::size_t limit,
                         std::int64_t pixels) {
  using Problem = StoredImage::Problem;
  switch (problem) {
    case Problem::kNone:
      return "";
    case Problem::kNoFile:
      return t("UploadNoFile");
    case Problem::kTooLarge:
      return t.format("UploadTooLarge", {megabytes(limit)});
    case Problem::kNotImage:
      return t("UploadNotImage");
    case Problem::kTooManyPixels:
      return t.format("UploadTooManyPixels", {std::to_string(pixels / 1'000'000)});
    case Problem::kNoFolder:
      return t("UploadNoFolder");
  }
  // Reached only by a value no case names. It would read as success in upload, so a new Problem
  // needs its own case above.
  return "";
}

// Reports in two forms at once: `problems` and `stored` for the page's notice, and one JSON entry
// per file for the script. Without format=json the returned answer is empty and the caller must
// build the page itself.
host::SiteAnswer upload(Frame& frame, std::vector<std::string>& problems, int& stored) {
  const Texts& t = frame.texts();
  const host::Request& f = frame.fields();
  const bool json = f.value("format") == "json";
  const std::size_t limit = frame.setup().upload_limit;
  const std::int64_t pixels = store::media::pixel_limit(frame.db());
  std::string items;
  const int n = f.count("MediaFile");
  if (n == 0) problems.push_back(t("UploadNoFile"));
  // Request items count from 1. A refused file does not end the loop, so the files after it are
  // still tried.
  for (int i = 1; i <= n; ++i) {
    const StoredImage image =
        store_image(frame.db(), frame.setup().site_root, f.item("MediaFile", i), limit,
                    frame.clock().now(), frame.user()->name);
    const std::string problem = problem_text(t, image.problem, limit, pixels);
    // Each pass appends exactly one entry, so the entries stand in the order of the posted files
    // and the script can match them by position.
    if (!items.empty()) items += ",";
    if (problem.empty()) {
      ++stored;
      items += "{\"id\":" + std::to_string(image.media_id) + "}";
    } else {
      // With several files the text carries the file's number, as the page shows all problems in
      // one line; the JSON entry keeps the bare text.
      problems.push_back(n == 1 ? problem
                                : t.format("MediaFileProblem", {std::to_string(i), problem}));
      items += "{\"error\":" + text::json_string(problem) + "}";
    }
  }
  if (!json) return {};
  // One refused file makes the status 400 even when others were stored, so the entries must be
  // read to learn which succeeded. With no file at all the list is empty and the status is 400.
  return json_answer(problems.empty() ? 200 : 400, "{\"items\":[" + items + "]}");
}

Outcome delete_item(Frame& frame) {
  const Texts& t = frame.texts();
  const auto id = media_id_of(frame.fields());
  if (!id) return {"", t("MediaUnknown"), 404};
  const store::media::Removal removal = store::media::remove(frame.db(), *id);
  // Both refusals return before any file is touched; only kRemoved goes on to the files, and
  // `removal` then tells remove_picture_files what to delete.
  switch (removal.result) {
    case store::media::Removed::kMissing:
      return {"", t("MediaUnknown"), 404};
    case store::media::Removed::kInUse:
      return {"", t("MediaInUse"), 409};
    case store::media::Removed::kRemoved:
      break;
  }
  // After the row's removal has committed: a failed one leaves the files its row names.
  const store::FileStore files;
  store::remove_picture_files(files, frame.setup().site_root, removal);
  files.sync();
  return {t("MediaDeleted"), "", 200};
}

// The alt text as stored; an error text when it cannot be.
std::string store_alt(Frame& frame) {
  const Texts& t = frame.texts();
  const auto id = media_id_of(frame.fields());
  if (!id) return t("MediaUnknown");
  // Trimmed before it is measured, so surrounding blanks do not count towards the limit. An empty
  // text is accepted and clears the alt text.
  const std::string alt(text::trim(frame.fields().value("Alt")));
  if (alt.size() > kLongestAlt) return t.format("MediaAltTooLong", {std::to_string(kLongestAlt)});
  // A result of 0 is taken to mean that no picture has this ID.
  if (store::media::set_alt(frame.db(), *id, alt) == 0) return t("MediaUnknown");
  return "";
}

View users_of(Frame& frame, std::int64_t id) {
  View users = View::list();
  for (store::Cursor c = store::media::users(frame.db(), id, kUsersShown); !c.eof(); c.next())
    users.add(View()
                  .set("id", c.field("NewsID").text())
                  .set("title", c.field("Title").text())
                  .set("url", article_editor_url(c.field("NewsID").text())));
  return users;
}

// Runs a further query through users_of for a picture in use, and none for an unused one, so a
// full page of 48 costs at most 48 of them.
View item_view(Frame& frame, const MediaItem& item) {
  const Texts& t = frame.texts();
  return View()
      .set("id", static_cast<long long>(item.id))
      .set("src", item.src)
      .set("thumb", item.thumb)
      .set("alt", item.alt)
      .set("no_alt", item.alt.empty())
      .set("width", static_cast<long long>(item.width))
      .set("height", static_cast<long long>(item.height))
      .set("size", size_text(item.bytes))
      .set("format", item.format)
      .set("uploaded_by", item.uploaded_by)
      .set("uploaded_at", item.uploaded_at)
      .set("remote", item.origin == "remote")
      .set("source_url", item.source_url)
      .set("open_label",
           t.format("MediaOpen", {std::to_string(item.width), std::to_string(item.height),
                                  item.alt.empty() ? t("MediaNoAltShort") : item.alt}))
      .set("used", item.uses > 0)
      .set("uses_text", t.format("MediaUsedBy", {std::to_string(item.uses)}))
      .set("users", item.uses > 0 ? users_of(frame, item.id) : View::list());
}

host::SiteAnswer show(Frame& frame, const Outcome& outcome) {
  const Texts& t = frame.texts();
  const std::string site = frame.site_url();
  const long long total = store::media::count(frame.db()).field(0).integer();
  // Rounds up: 96 pictures give 143 / 48 = 2 pages and 97 give 144 / 48 = 3. An empty library
  // still has one page, which also keeps the clamp below valid, as its upper bound must not be
  // less than 1.
  const long pages = std::max<long>(1, static_cast<long>((total + kPerPage - 1) / kPerPage));
  const auto asked = text::parse_integer(frame.fields().value("Page"));
  // A missing or unreadable Page means 1, and one out of range moves to the nearest end: with 3
  // pages, 99 becomes 3. The count is taken after a deletion, so removing the last picture of the
  // last page shows the page before it.
  const long page = static_cast<long>(std::clamp<long long>(asked.value_or(1), 1, pages));
  View items = View::list();
  for (store::Cursor c = store::media::listed(frame.db(), kPerPage, (page - 1) * kPerPage);
       !c.eof(); c.next())
    items.add(item_view(frame, media_item(c, site)));
  View view = frame.view(t("MediaTitle"));
  view.set("notice", outcome.notice)
      .set("problem", outcome.problem)
      .set("items", items)
      .set("has_items", total > 0)
      .set("summary", t.format("MediaSummary", {std::to_string(total)}))
      .set("upload_hint",
           t.format("MediaUploadHint",
                    {megabytes(frame.setup().upload_limit),
                     std::to_string(store::media::pixel_limit(frame.db()) / 1'000'000)}))
      .set("has_pages", pages > 1)
      .set("pages", page_links(page, pages, "/admin/news/Media.asp?Page="));
  return frame.page("media", view, outcome.status);
}

// Has no paging: pictures beyond the newest kPickerItems do not reach the picker. It skips
// item_view, so no query for the using articles is made.
host::SiteAnswer picker_json(Frame& frame) {
  const std::string site = frame.site_url();
  std::string items;
  for (store::Cursor c = store::media::listed(frame.db(), kPickerItems, 0); !c.eof(); c.next())
    items += (items.empty() ? "" : ",") + media_json(media_item(c, site));
  return json_answer(200, "{\"items\":[" + items + "]}");
}

// Either permission is enough.
bool may_use_media(const ConsoleUser& user) {
  return front::holds_permission(user.purview, user.system_set, "news|add") ||
         front::holds_permission(user.purview, user.system_set, "news|modify");
}

}  // namespace

host::SiteAnswer media_page(Frame& frame) {
  const Texts& t = frame.texts();
  const host::Request& f = frame.fields();
  const bool post = frame.request().method == "POST";
  const std::string action = f.value("Action");
  // Worked out before the permission check, so that a refusal also comes in the form the caller
  // reads. An alt post gets JSON unless it asks for the page with Return=page.
  const bool json =
      f.value("format") == "json" || (post && action == "alt" && f.value("Return") != "page");
  // Pictures go into bodies: the same key as an upload from the editor.
  if (!may_use_media(*frame.user()))
    return json ? json_error(403, t("UploadNoRight"))
                : frame.page("message", frame.view(t("UploadNoRight")), 403);
  // Anything but a POST ends here, whatever its Action, so a link cannot upload, change or delete.
  if (!post) return json ? picker_json(frame) : show(frame, {});
  if (action == "upload") {
    std::vector<std::string> problems;
    int stored = 0;
    host::SiteAnswer answer = upload(frame, problems, stored);
    if (json) return answer;
    Outcome out;
    // Notice and problem can both be set: with two files stored and one refused, the page reports
    // both and has status 400.
    if (stored > 0) out.notice = t.format("MediaUploaded", {std::to_string(stored)});
    for (const std::string& p : problems) out.problem += (out.problem.empty() ? "" : " ") + p;
    if (!problems.empty()) out.status = 400;
    return show(frame, out);
  }
  if (action == "alt") {
    const std::string problem = store_alt(frame);
    if (json) return problem.empty() ? json_answer(200, "{\"ok\":true}") : json_error(400, problem);
    return show(frame,
                problem.empty() ? Outcome{t("MediaAltSaved"), "", 200} : Outcome{"", problem, 400});
  }
  // The deletion runs first, as an argument, and show then queries the list anew, so the page no
  // longer holds the picture.
  if (action == "delete") return show(frame, delete_item(frame));
  return show(frame, {"", t("MediaUnknownAction"), 400});
}

}  // namespace orvo::console
