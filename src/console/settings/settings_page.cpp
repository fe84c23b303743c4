// The settings page: the `Config` row and the site index, for users of class
// "Admin". A refused form comes back as typed, with the reason at each field
// and nothing stored.
#include "console/frame/pages.h"
#include "console/settings/settings_form.h"

namespace orvo::console {

namespace {

// Decides which one of the flags `input`, `select`, `textarea` and `check` is true for a field.
enum class Kind { kInput, kSelect, kText, kCheck };

// `name` ties a field together: it is the key for `value_of`, `checked` and the problems map, and
// must equal the name that `posted_settings` reads.
struct FieldSpec {
  const char* name;
  const char* label;
  Kind kind;
  const char* hint;  // a text key, or ""
};

// The fields are shown in this order. A new setting needs a row here and a branch in `value_of` or
// `checked`, besides its place in `settings_fields`, `Settings` and the functions that read, post
// and save it. A name without a branch raises no error; it just shows an empty value.
constexpr FieldSpec kSpecs[] = {
    {"Language", "SetLanguage", Kind::kSelect, ""},
    {"STimeOut", "SetTimeOut", Kind::kInput, ""},
    {"YourDomain", "SetDomain", Kind::kInput, "SetDomainHint"},
    {"WordSize", "SetWordSize", Kind::kInput, ""},
    {"ReviewCount", "SetReviewCount", Kind::kInput, ""},
    {"ReviewTemplet", "SetReviewTemplet", Kind::kText, ""},
    {"RemoteImageSavePath", "SetImageFolder", Kind::kInput, "SetImageFolderHint"},
    {"PhotoNews", "SetPhotoNews", Kind::kInput, ""},
    {"IndexPath", "SetIndexPath", Kind::kInput, "SetIndexPathHint"},
    {"IndexTemplet", "SetIndexTemplet", Kind::kText, ""},
    {"AtUp", "SetAtUp", Kind::kCheck, ""},
    {"SearchTemplet", "SetSearchTemplet", Kind::kText, "SetSearchTempletHint"},
    {"ClickOnce", "SetClickOnce", Kind::kCheck, ""},
    {"ReviewAudit", "SetReviewAudit", Kind::kCheck, ""},
    {"IframeHosts", "SetIframeHosts", Kind::kInput, "SetIframeHostsHint"},
};

// The comparison is by characters, since `name` is a `string_view`; the names of checkboxes fall
// through to "" and get their state from `checked`.
std::string value_of(const Settings& s, std::string_view name) {
  if (name == "Language") return s.language;
  if (name == "STimeOut") return s.timeout;
  if (name == "YourDomain") return s.domain;
  if (name == "WordSize") return s.word_size;
  if (name == "ReviewCount") return s.review_count;
  if (name == "ReviewTemplet") return s.review_template;
  if (name == "RemoteImageSavePath") return s.image_folder;
  if (name == "PhotoNews") return s.photo_news;
  if (name == "IndexPath") return s.index_path;
  if (name == "IndexTemplet") return s.index_template;
  if (name == "SearchTemplet") return s.search_template;
  if (name == "IframeHosts") return s.iframe_hosts;
  return "";
}

// The last line answers for every name not tested above, text fields as well as "AtUp". A new
// checkbox therefore needs its own test before it, or it would show the state of "AtUp".
bool checked(const Settings& s, std::string_view name) {
  if (name == "ClickOnce") return s.click_once;
  if (name == "ReviewAudit") return s.review_audit;
  return s.index_at_up;
}

// When the chosen code has no file in the language folder, no option is marked as selected.
View options(const std::vector<std::string>& languages, const std::string& chosen) {
  View items = View::list();
  for (const std::string& code : languages)
    items.add(View().set("value", code).set("selected", code == chosen));
  return items;
}

// Every member is set on every field, so that no name falls through to the page's own.
View field_items(const Texts& t, const Settings& s, const std::vector<std::string>& languages,
                 const std::map<std::string, std::string>& problems) {
  View items = View::list();
  for (const FieldSpec& spec : kSpecs) {
    const auto problem = problems.find(spec.name);
    // `*spec.hint` reads the first character, which is zero for "", so no text is looked up for a
    // field without a hint. The problems map holds text keys, which are translated here.
    items.add(View()
                  .set("name", spec.name)
                  .set("label", t(spec.label))
                  .set("value", value_of(s, spec.name))
                  .set("hint", *spec.hint ? t(spec.hint) : "")
                  .set("problem", problem == problems.end() ? "" : t(problem->second))
                  .set("input", spec.kind == Kind::kInput)
                  .set("select", spec.kind == Kind::kSelect)
                  .set("textarea", spec.kind == Kind::kText)
                  .set("check", spec.kind == Kind::kCheck)
                  .set("checked", checked(s, spec.name))
                  .set("options",
                       spec.kind == Kind::kSelect ? options(languages, s.language) : View::list()));
  }
  return items;
}

// Serves the first view, the refused form and the saved one; they differ only in the arguments.
// Any entry in `problems` also puts a general message at the top, beside the reasons at the
// fields.
host::SiteAnswer show(Frame& frame, const Settings& s, const std::vector<std::string>& languages,
                      const std::map<std::string, std::string>& problems, std::string_view notice,
                      int status) {
  const Texts& t = frame.texts();
  View view = frame.view(t("SettingsTitle"));
  view.set("fields", field_items(t, s, languages, problems))
      .set("notice", notice)
      .set("problem", problems.empty() ? "" : t("SettingsRefused"));
  return frame.page("settings", view, status);
}

}  // namespace

host::SiteAnswer settings_page(Frame& frame) {
  const Texts& t = frame.texts();
  // Tested before the form or the stored settings are read, so another user's post changes nothing
  // and the answer shows no values.
  if (frame.user()->purview != "Admin") {
    View view = frame.view(t("SettingsTitle"));
    view.set("problem", t("SettingsAdminOnly"));
    return frame.page("message", view, 403);
  }
  const std::filesystem::path& root = frame.setup().site_root;
  // Read anew on each request, and used both for the choices shown and for checking the posted
  // one, so a language file added to the folder counts at once.
  const std::vector<std::string> languages = language_files(root / "admin" / "language");
  if (frame.request().method != "POST")
    return show(frame, stored_settings(frame.db(), root), languages, {}, "", 200);

  const Settings posted = posted_settings(frame.fields());
  std::map<std::string, std::string> problems = settings_problems(posted, languages);
  // Folders first: a setting is stored only once the folder it names is there.
  if (problems.empty()) problems = make_settings_folders(root, posted);
  // Catches the problems of either step. `posted` is shown and not the stored settings, so the
  // user corrects what was typed.
  if (!problems.empty()) return show(frame, posted, languages, problems, "", 400);
  save_settings(frame.db(), posted);
  // Read back from the database, so the form shows what was really stored: a timeout typed as
  // "007" was saved as the number 7.
  return show(frame, stored_settings(frame.db(), root), languages, {}, t("SettingsSaved"), 200);
}

}  // namespace orvo::console
