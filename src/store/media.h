// The media library's rows (store/media_tables.h): pictures added, listed,
// described and removed, and the articles that use each.
//
// Which pictures a body uses is read from its image tags' `src` and `srcset`
// addresses: the last part of each address, a copy's name taken back to its
// original's (`original_name`), is looked up by `FileName`. A picture is
// removed only while no article uses it, checked in the transaction that
// removes it under the picture's lock, which a save that starts using it
// takes too. `where` is the caller's place, so that a failure names it.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace orvo::store::media {

using Where = std::source_location;

// The smaller copies' widths, those below the original's only.
inline constexpr int kCopyWidths[] = {320, 640, 1280};

// What a reader's screen takes of an article picture, as its <img> `sizes`
// says: all its width on a phone, the reading column's beyond.
inline constexpr const char* kPictureSizes = "(max-width: 720px) 100vw, 720px";

// The `srcset` of a picture whose original is at `address`, `width` wide,
// with copies `widths` wide beside it: "a-w320.jpg 320w, ..., a.jpg 900w".
std::string srcset_of(const std::string& address, std::int64_t width,
                      const std::vector<int>& widths);

// `Config.MediaPixelLimit`: the most pixels (width times height) a picture
// the library takes may have; 40 million when unset or not above 0.
inline constexpr std::int64_t kDefaultPixelLimit = 40'000'000;
std::int64_t pixel_limit(Database& db, Where where = Where::current());

// The name of the copy `width` wide of `name` ("a.jpg", 320: "a-w320.jpg").
std::string derived_name(std::string_view name, int width);
// The original's name of a copy's name; any other name as it is.
std::string original_name(std::string_view name);
// The file names the image tags of `body` load, originals' names, each once.
std::vector<std::string> used_names(std::string_view body);

struct Item {
  std::string path, file_name;
  std::int64_t width = 0, height = 0, bytes = 0;
  std::string format;       // MIME type
  std::vector<int> widths;  // of the copies
  std::string uploaded_by, uploaded_at;
  std::string origin = "upload";  // or "remote"
  std::string source_url;
};

// Adds the row; returns its MediaID, 0 when a row of that file name is there.
std::int64_t add(Database& db, const Item& item, Where where = Where::current());

// Every row's columns and `Uses` (how many articles use it), newest first.
Cursor listed(Database& db, std::int64_t count, std::int64_t offset,
              Where where = Where::current());
Cursor count(Database& db, Where where = Where::current());
// One row's columns and Uses; no row when there is none.
Cursor one(Database& db, std::int64_t id, Where where = Where::current());
// NewsID, Title of the articles that use picture `id`, newest first.
Cursor users(Database& db, std::int64_t id, std::int64_t count, Where where = Where::current());
// 1 when the row is there and took the text.
int set_alt(Database& db, std::int64_t id, const std::string& alt, Where where = Where::current());

// Notes the pictures `body` uses as those of article `news_id`, in the
// caller's transaction. A new article (`fresh`) had none: a body without
// pictures then costs no statement.
void note_uses(Database& db, std::int64_t news_id, std::string_view body, bool fresh,
               Where where = Where::current());
// The article is gone: it uses nothing.
void forget_uses(Database& db, std::int64_t news_id, Where where = Where::current());

enum class Removed { kRemoved, kInUse, kMissing };
// Removes the row unless an article uses it, in a transaction of its own;
// the caller removes the files after it.
struct Removal {
  Removed result = Removed::kMissing;
  std::string path;         // of the removed row's original
  std::vector<int> widths;  // of its copies
};
Removal remove(Database& db, std::int64_t id, Where where = Where::current());

// "320,640" and back.
std::string widths_text(const std::vector<int>& widths);
std::vector<int> widths_of(std::string_view text);

}  // namespace orvo::store::media
