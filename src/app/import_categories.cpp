/*
 * Finds or makes the categories that imported articles are stored in. A new category goes through
 * the console's form check and save like one made by hand, with page templates built here around
 * its name. Lookups return the ID together with the category chain, because an article form is
 * filled with the chain while templates and the ledger work with the ID.
 */
#include "app/import_categories.h"

#include <cctype>
#include <stdexcept>

#include "console/categories/category_form.h"
#include "site/site_paths.h"
#include "store/categories.h"

namespace orvo::app::import {

namespace {

// The shared frame of the three templates. The head tags stay as [qx:...] placeholders in the
// stored template.
std::string page(const std::string& title, const std::string& body) {
  return "<html><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
         title + "</title>\n[qx:headmeta]\n[qx:feedlinks]</head>\n<body>\n" + body +
         "\n</body></html>";
}

const std::string kItem =
    "<li><a href=\"[qx:newspath]\">[qx:title]</a> "
    "<small>[qx:year]-[qx:month]-[qx:day]</small></li>";

std::string article_template(const std::string& category) {
  return page("[qx:plaintitle] - " + category,
              "<p>[qx:navigation]</p>\n<h1>[qx:title]</h1>\n"
              "<p><small>[qx:year]-[qx:month]-[qx:day] | [qx:author] | Keywords: "
              "[qx:keyword]</small></p>\n<div>[qx:content]</div>\n"
              "<p><a href=\"[qx:reviewpath]\">Reviews ([qx:recount])</a></p>");
}

// Needs the stored ID because the loop names its category by number; for ID 7 it starts with
// [qx:loop qx:categoryid=7,qx:newscount=20].
std::string index_template(const std::string& category, const std::string& id) {
  return page(category, "<h1>" + category + "</h1>\n<ul>[qx:loop qx:categoryid=" + id +
                            ",qx:newscount=20]" + kItem +
                            "[/qx:loop]</ul>\n<p><a href=\"[qx:more]\">Every article</a></p>");
}

std::string sub_page_template(const std::string& category) {
  return page(category + " - every article",
              "<h1>" + category + "</h1>\n<ul>[qx:loop qx:newscount=20,qx:newstype=udlNews]" +
                  kItem +
                  "[/qx:loop]</ul>\n<p><a href=\"[qx:ascendpage]\">Newer</a> | <a "
                  "href=\"[qx:nextpage]\">Older</a></p>");
}

}  // namespace

// The ID must be numeric, since std::stoll throws otherwise. An empty stored parent counts as "0",
// the top, so both spellings give the same chain.
std::optional<Category> category_of(store::Database& db, const std::string& id) {
  store::Cursor row = store::categories::identity(db, std::stoll(id));
  if (row.eof()) return std::nullopt;
  std::string parent = row.field("CategoryParent").text();
  if (parent.empty()) parent = "0";
  return Category{id, site::category_chain(parent, id)};
}

// Spaces, "-" and "_" become one "-", never at the start or end; other characters, bytes of
// non-ASCII letters included, are dropped. "News & Events 2" gives "news-events-2": the "&"
// vanishes and the space after it adds no second "-".
std::string folder_of(const std::string& name, const std::string& fallback) {
  std::string folder;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80)
      folder += static_cast<char>(std::tolower(u));
    else if ((c == ' ' || c == '-' || c == '_') && !folder.empty() && folder.back() != '-')
      folder += '-';
  }
  while (!folder.empty() && folder.back() == '-') folder.pop_back();
  return folder.empty() ? fallback : folder;
}

// Saves twice: the first save yields the ID, the second adds the index template that contains it.
// A refusal by the check returns before anything is saved, with each field's problem in `why`.
MadeCategory make_category(store::Database& db, const std::filesystem::path& site_root,
                           const std::string& name, const std::string& folder,
                           const std::string& parent_id) {
  console::CategoryForm form;
  form.parent_id = parent_id;
  form.name = name;
  form.path = folder;
  form.ext = "htm";
  form.page_size = "20";
  form.news_templet = article_template(name);
  form.subpage_templet = sub_page_template(name);
  // The index lists its own ID, known only once stored: written after.
  const console::FieldProblems problems = console::check_category(db, form);
  if (!problems.empty()) {
    std::string why = "refused by the category form:";
    for (const auto& [field, text] : problems) why += " " + field + " (" + text + ")";
    return {std::nullopt, why};
  }
  const std::string id = console::save_category(db, form, site_root);
  // Set before the second save so that it addresses the category just stored.
  form.id = id;
  form.index_templet = index_template(name, id);
  console::save_category(db, form, site_root);
  return {category_of(db, id), ""};
}

// Matches the exact name, and only at the top level, where the parent is empty or "0"; a
// subcategory of the same name is passed over. The first match wins. A name that leaves no usable
// folder characters gets the folder "imported", and a refused category ends the import with an
// exception.
Category top_category_named(store::Database& db, const std::filesystem::path& site_root,
                            const std::string& name) {
  store::Cursor all = store::categories::all_names(db);
  for (; !all.eof(); all.next()) {
    const std::string parent = all.field("CategoryParent").text();
    if (all.field("CategoryName").text() == name && (parent.empty() || parent == "0"))
      return *category_of(db, all.field("CategoryID").text());
  }
  const MadeCategory made = make_category(db, site_root, name, folder_of(name, "imported"), "0");
  if (!made.category)
    throw std::runtime_error("cannot make the category " + name + ": " + made.why);
  return *made.category;
}

}  // namespace orvo::app::import
