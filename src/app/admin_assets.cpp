/*
 * Fills the administration folder with the static files its pages load. `write_admin_assets` makes
 * the folders first, then writes the stylesheet, a script and a text file for each built-in
 * language, and last the images, whose bytes come from `pixel_gif`. The stylesheet and the script
 * are constants here, while the language texts come from `language_file_xml`.
 */
#include "app/admin_assets.h"

#include <string>
#include <vector>

#include "app/language_texts.h"
#include "store/file_store.h"

namespace orvo::app {

namespace fs = std::filesystem;

namespace {

// A one-pixel GIF of one colour; pages stretch it to the size they need.
std::string pixel_gif(unsigned char r, unsigned char g, unsigned char b) {
  const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0,    1, 0, 0x80, 0,
                                 0,   r,   g,   b,   0,   0,   0, 0x2C, 0, 0, 0,    0,
                                 1,   0,   1,   0,   0,   2,   2, 0x44, 1, 0, 0x3B};
  // The length is passed because the bytes contain zeros: built from the pointer alone, the string
  // would end at the first zero and keep 7 of the 35 bytes.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

constexpr const char* kStylesheet =
    R"css(body, td, input, select, textarea { font: 13px/1.5 Arial, Helvetica, sans-serif; }
body { background: #f6f6f6; color: #222; margin: 0; padding: 8px; }
.body { color: #000; }
.button80 { min-width: 80px; margin: 2px; padding: 2px 8px; }
fieldset { background: #fff; border: 1px solid #c8c8c8; margin: 16px auto; max-width: 440px; }
body.login { display: flex; justify-content: center; padding-top: 10vh; }
body.login form { background: #fff; border: 1px solid #c8c8c8; padding: 24px 32px; min-width: 280px; }
body.login h1 { font-size: 18px; margin: 0 0 16px; }
body.login label { display: block; margin: 8px 0; }
body.login input { display: block; width: 100%; box-sizing: border-box; padding: 4px; }
body.login button { margin-top: 12px; padding: 4px 16px; }
body.login .error { color: #b00020; }
)css";

// `Movego` runs before a button leaves the page; `menugo` opens an entry of
// the administration menu (the console serves "../base/menu.asp").
constexpr const char* kScript = R"js(function Movego() {
  document.body.style.cursor = 'wait';
  return true;
}
function menugo(url) {
  window.location = url;
  return false;
}
)js";

}  // namespace

void write_admin_assets(const fs::path& admin) {
  const store::FileStore files;
  // "base", "Specialty" and "news" get no file from this function; it only makes the folders.
  for (const char* folder : {"Images", "inc", "base", "Specialty", "language", "news"})
    files.create_folder(admin / folder);
  files.write_text_file(admin / "Images" / "site.css", kStylesheet);
  // The script is the same for every language and only its name differs: a code "en" gives
  // inc/orvo_en.js and language/en, the second without an extension.
  for (const std::string& code : builtin_languages()) {
    files.write_text_file(admin / "inc" / ("orvo_" + code + ".js"), kScript);
    files.write_text_file(admin / "language" / code, language_file_xml(code));
  }
  // A new image needs only a row here, since the loop below saves each row in the Images folder
  // made above.
  const struct {
    const char* name;
    std::string bytes;
  } images[] = {
      {"err_bg1.gif", pixel_gif(0x3a, 0x6e, 0xa5)}, {"err1.gif", pixel_gif(0x3a, 0x6e, 0xa5)},
      {"err2.gif", pixel_gif(0x3a, 0x6e, 0xa5)},    {"err_bg.gif", pixel_gif(0xff, 0xff, 0xff)},
      {"err_bot.gif", pixel_gif(0x3a, 0x6e, 0xa5)}, {"bar5.gif", pixel_gif(0x2e, 0x8b, 0x57)},
  };
  for (const auto& image : images) files.save_bytes(admin / "Images" / image.name, image.bytes);
}

}  // namespace orvo::app
