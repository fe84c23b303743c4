/*
 * Keeps the picture rows and, beside them, which article uses which picture. A saved body goes
 * through a small tag scanner that yields original file names; those are looked up as MediaIDs and
 * written to MediaUse. Removal reads the same table to decide whether a picture may go. Saving and
 * removing take the same lock per picture, so neither acts on a state the other is changing.
 */
#include "store/media.h"

#include <algorithm>

#include "base/text.h"
#include "store/keyed_lock.h"

namespace orvo::store::media {

namespace {

bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The last part of an address, without its query or fragment.
std::string last_part(std::string_view address) {
  // The query goes first, so a slash inside it is not taken for a folder: "/p/a-w320.jpg?r=/x"
  // gives "a-w320.jpg", then "a.jpg". With neither sign found, npos keeps the whole address.
  address = address.substr(0, address.find_first_of("?#"));
  const size_t slash = address.find_last_of("/\\");
  return original_name(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

// Drops empty names and repeats, so a picture and its copies in one srcset, all brought back to
// one original, count once.
void add_name(std::vector<std::string>& names, std::string name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(std::move(name));
}

// The addresses of a srcset value: each candidate's first word.
void add_srcset(std::vector<std::string>& names, std::string_view value) {
  for (const std::string& candidate : text::split(value, ',')) {
    const std::string_view c = text::trim(candidate);
    // A candidate without a width has no blank; `min` then turns npos into the candidate's full
    // length.
    add_name(names, last_part(c.substr(0, std::min(c.size(), c.find_first_of(" \t\n\r\f")))));
  }
}

// The `src` and `srcset` values of one tag's attributes, from just after
// "<img" to its ">"; returns where the tag ends.
size_t read_tag(std::string_view body, size_t at, std::vector<std::string>& names) {
  // Each pass reads one attribute. The bounds are tested at every step, so a tag cut off by the
  // end of the body ends the scan there.
  while (at < body.size() && body[at] != '>') {
    while (at < body.size() && (space(body[at]) || body[at] == '/')) ++at;
    const size_t name_start = at;
    while (at < body.size() && !space(body[at]) && body[at] != '=' && body[at] != '>') ++at;
    const std::string name = text::to_lower(body.substr(name_start, at - name_start));
    while (at < body.size() && space(body[at])) ++at;
    // An attribute without a value, such as "hidden": `at` already stands on the next name, the
    // ">" or the end.
    if (at >= body.size() || body[at] != '=') continue;
    ++at;
    while (at < body.size() && space(body[at])) ++at;
    size_t value_start = at, value_end;
    if (at < body.size() && (body[at] == '"' || body[at] == '\'')) {
      const char quote = body[at];
      value_start = ++at;
      // Inside quotes a ">" belongs to the value. When the closing quote is missing, the value
      // runs to the end of the body, and `at` is held at its size.
      value_end = std::min(body.find(quote, at), body.size());
      at = std::min(value_end + 1, body.size());
    } else {
      while (at < body.size() && !space(body[at]) && body[at] != '>') ++at;
      value_end = at;
    }
    const std::string_view value = body.substr(value_start, value_end - value_start);
    if (name == "src") add_name(names, last_part(text::trim(value)));
    if (name == "srcset") add_srcset(names, value);
  }
  return at;
}

// Needs `Media m` in the FROM clause. Uses joins News, so a MediaUse row whose article is gone
// does not count; `users` and `remove` join the same way and agree with this number.
constexpr const char* kColumns =
    "m.MediaID, m.Path, m.FileName, m.Width, m.Height, m.Bytes, m.Format, m.Widths, "
    "m.UploadedBy, m.UploadedAt, m.Alt, m.Origin, m.SourceUrl, "
    "(SELECT COUNT(*) FROM MediaUse u JOIN News n ON n.NewsID = u.NewsID "
    "WHERE u.MediaID = m.MediaID) AS Uses";

}  // namespace

std::int64_t pixel_limit(Database& db, Where where) {
  Cursor c = db.query("SELECT MediaPixelLimit FROM Config", {}, where);
  // No Config row, a null and a number not above 0 all give the default.
  if (c.eof() || c.field(0, where).is_null() || c.field(0, where).integer() <= 0)
    return kDefaultPixelLimit;
  return c.field(0, where).integer();
}

std::string derived_name(std::string_view name, int width) {
  // Only the last dot starts the extension: "a.b.jpg" at 320 gives "a.b-w320.jpg". A name without
  // a dot gets the width at its end.
  const size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot);
  return std::string(stem) + "-w" + std::to_string(width) + std::string(ext);
}

std::string original_name(std::string_view name) {
  const size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot);
  const size_t mark = stem.rfind("-w");
  // Must come before the digits are looked at: npos + 2 would wrap round to 1, and `all_of` is
  // true for no digits at all, which would shorten "a-w.jpg" to "a.jpg".
  if (mark == std::string_view::npos || mark + 2 == stem.size()) return std::string(name);
  const std::string_view digits = stem.substr(mark + 2);
  // Keeps names that merely contain "-w": "my-web.jpg" leaves "eb" here and is returned unchanged.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(name);
  return std::string(stem.substr(0, mark)) +
         std::string(dot == std::string_view::npos ? "" : name.substr(dot));
}

std::string srcset_of(const std::string& address, std::int64_t width,
                      const std::vector<int>& widths) {
  // The folder is split off because `derived_name` looks for the last dot: in "/v1.2/pic" it would
  // otherwise put the width into the folder's name.
  const size_t slash = address.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  std::string srcset;
  for (const int w : widths)
    srcset += address.substr(0, name_at) + derived_name(address.substr(name_at), w) + " " +
              std::to_string(w) + "w, ";
  return srcset + address + " " + std::to_string(width) + "w";
}

std::vector<std::string> used_names(std::string_view body) {
  std::vector<std::string> names;
  for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
    // The length test keeps `body[at + 4]` in range, and the blank asked for there keeps longer
    // tag names that begin with "img" out.
    if (at + 4 >= body.size() || !text::iequals(body.substr(at + 1, 3), "img") ||
        !space(body[at + 4]))
      continue;
    // The search goes on behind the tag's end, so a "<" inside a quoted value does not start
    // another tag.
    at = read_tag(body, at + 4, names);
  }
  return names;
}

std::string widths_text(const std::vector<int>& widths) {
  std::string out;
  for (int w : widths) out += (out.empty() ? "" : ",") + std::to_string(w);
  return out;
}

std::vector<int> widths_of(std::string_view text) {
  std::vector<int> widths;
  // Parts that are no number or not above 0 are left out: "320,0,640" gives 320 and 640.
  for (const std::string& part : text::split(text, ','))
    if (const auto n = text::parse_integer(part); n && *n > 0)
      widths.push_back(static_cast<int>(*n));
  return widths;
}

std::int64_t add(Database& db, const Item& item, Where where) {
  // A name already listed (a remote copy fetched again under it) keeps its row.
  Cursor added = db.query(
      "INSERT INTO Media (Path, FileName, Width, Height, Bytes, Format, Widths, UploadedBy, "
      "UploadedAt, Origin, SourceUrl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (FileName) DO NOTHING RETURNING MediaID",
      {item.path, item.file_name, item.width, item.height, item.bytes, item.format,
       widths_text(item.widths), item.uploaded_by, item.uploaded_at, item.origin, item.source_url},
      where);
  // On a conflict RETURNING yields no row, which is how a name already taken is told from a new
  // one.
  return added.eof() ? 0 : added.field(0).integer();
}

Cursor listed(Database& db, std::int64_t count, std::int64_t offset, Where where) {
  return db.query(
      std::string("SELECT ") + kColumns + " FROM Media m ORDER BY m.MediaID DESC LIMIT ? OFFSET ?",
      {count, offset}, where);
}

Cursor count(Database& db, Where where) {
  return db.query("SELECT COUNT(*) FROM Media", {}, where);
}

Cursor one(Database& db, std::int64_t id, Where where) {
  return db.query(std::string("SELECT ") + kColumns + " FROM Media m WHERE m.MediaID = ?", {id},
                  where);
}

Cursor users(Database& db, std::int64_t id, std::int64_t count, Where where) {
  return db.query(
      "SELECT n.NewsID, n.Title FROM MediaUse u JOIN News n ON n.NewsID = u.NewsID "
      "WHERE u.MediaID = ? ORDER BY n.NewsID DESC LIMIT ?",
      {id, count}, where);
}

int set_alt(Database& db, std::int64_t id, const std::string& alt, Where where) {
  return db.execute("UPDATE Media SET Alt = ? WHERE MediaID = ?", {alt, id}, where);
}

void note_uses(Database& db, std::int64_t news_id, std::string_view body, bool fresh, Where where) {
  const std::vector<std::string> names = used_names(body);
  // The old uses go first, so a picture taken out of the body loses its use; those still there are
  // inserted again below.
  if (!fresh) db.execute("DELETE FROM MediaUse WHERE NewsID = ?", {news_id}, where);
  std::vector<std::int64_t> ids;
  for (const std::string& name : names) {
    Cursor row = db.query("SELECT MediaID FROM Media WHERE FileName = ?", {name}, where);
    // A name without a row, such as a picture from another site, is no library picture and is
    // passed over.
    if (!row.eof()) ids.push_back(row.field(0).integer());
  }
  // Keys in ascending order, as lock_key asks; a remove of one waits for this save.
  std::sort(ids.begin(), ids.end());
  // Two saves that share pictures take their locks in the same order, so neither holds one the
  // other needs while waiting for its next.
  for (const std::int64_t id : ids) {
    lock_key(db, "media", std::to_string(id), where);
    // Looked up again under the lock: a remove that came first has taken the row.
    if (db.query("SELECT MediaID FROM Media WHERE MediaID = ?", {id}, where).eof()) continue;
    db.execute("INSERT INTO MediaUse (MediaID, NewsID) VALUES (?, ?) ON CONFLICT DO NOTHING",
               {id, news_id}, where);
  }
}

void forget_uses(Database& db, std::int64_t news_id, Where where) {
  db.execute("DELETE FROM MediaUse WHERE NewsID = ?", {news_id}, where);
}

Removal remove(Database& db, std::int64_t id, Where where) {
  Removal removal;
  db.transaction(
      [&] {
        // Under the lock a save takes before it notes a use: the look at the
        // uses holds until the row is gone.
        lock_key(db, "media", std::to_string(id), where);
        Cursor row = db.query("SELECT Path, Widths FROM Media WHERE MediaID = ?", {id}, where);
        // Leaves `removal` at its default, kMissing.
        if (row.eof()) return;
        Cursor used = db.query(
            "SELECT COUNT(*) FROM MediaUse u JOIN News n ON n.NewsID = u.NewsID "
            "WHERE u.MediaID = ?",
            {id}, where);
        if (used.field(0).integer() > 0) {
          removal.result = Removed::kInUse;
          return;
        }
        // Path and Widths are copied out before the delete, as the caller needs them to find the
        // files once the row is gone.
        removal.path = row.field("Path").text();
        removal.widths = widths_of(row.field("Widths").text());
        // The count was 0, so rows still here name articles that no longer exist; they go along
        // with the picture.
        db.execute("DELETE FROM MediaUse WHERE MediaID = ?", {id}, where);
        db.execute("DELETE FROM Media WHERE MediaID = ?", {id}, where);
        removal.result = Removed::kRemoved;
      },
      where);
  return removal;
}

}  // namespace orvo::store::media
