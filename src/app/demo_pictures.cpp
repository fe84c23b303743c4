/*
 * Builds the demo's image files in memory, as strings. A picture is a sky-coloured rectangle with
 * the shapes of its scene laid over it, coloured partly from a palette and partly with fixed
 * colours. The favicon is put together byte by byte: directory, bitmap header, pixels and mask,
 * whose sizes and offsets must agree with what is really appended. Nothing is read or written
 * here, and the same arguments give the same bytes.
 */
#include "app/demo_pictures.h"

#include <array>
#include <cstdint>

namespace orvo::app {

namespace {

// Three fill colours for one picture: `sky` fills the background in demo_picture, while `far` and
// `near` go to the shapes of a scene, which may use one, both or neither.
struct Palette {
  const char* sky;
  const char* far;
  const char* near;
};
constexpr Palette kPalettes[] = {
    {"#9ec9e8", "#5b7f99", "#2f4858"},
    {"#f3c98b", "#b8643c", "#5a2e1e"},
    {"#c7d9b7", "#6f8f5a", "#3c5233"},
};

// Returns the shapes only, without the svg element, on a canvas of 640 by 360 with y growing
// downwards. SVG paints in document order, so a later shape covers an earlier one and the order
// inside each string matters. Attributes are in single quotes so that the C++ strings need no
// escapes.
std::string scene_shapes(Scene scene, const Palette& p) {
  const std::string far = p.far, near = p.near;
  switch (scene) {
    case Scene::Building:
      return "<rect x='0' y='290' width='640' height='70' fill='" + near +
             "'/><polygon points='150,120 320,50 490,120' fill='" + far +
             "'/><rect x='170' y='120' width='300' height='170' fill='#f4f1ea'/>"
             "<g fill='" +
             far +
             "'><rect x='195' y='140' width='22' height='150'/><rect x='255' y='140' width='22' "
             "height='150'/><rect x='363' y='140' width='22' height='150'/><rect x='423' "
             "y='140' width='22' height='150'/></g><rect x='298' y='200' width='44' height='90' "
             "fill='" +
             near + "'/>";
    // The near mountain comes after the far one and hides its right foot where they overlap; the
    // snow caps start at the same peaks, (170,90) and (430,60), and must follow both.
    case Scene::Mountains:
      return "<polygon points='0,300 170,90 330,300' fill='" + far +
             "'/><polygon points='220,320 430,60 640,320' fill='" + near +
             "'/><polygon points='170,90 130,140 150,135 170,150 190,130 205,135' "
             "fill='#fff'/><polygon points='430,60 385,118 410,110 430,128 455,108 480,118' "
             "fill='#fff'/><rect x='0' y='300' width='640' height='60' fill='#f4f6f8'/>";
    // Starts with a full-size rectangle of its own, so the palette's sky is hidden; of the palette
    // only `near` shows, as the ground.
    case Scene::NightTrain:
      return "<rect width='640' height='360' fill='#1d2a44'/><circle cx='520' cy='80' r='34' "
             "fill='#f4e7b2'/><rect x='0' y='300' width='640' height='60' fill='" +
             near +
             "'/><rect x='60' y='200' width='520' height='90' rx='18' fill='#c23b2a'/><g "
             "fill='#f4e7b2'><rect x='95' y='222' width='60' height='30'/><rect x='185' y='222' "
             "width='60' height='30'/><rect x='275' y='222' width='60' height='30'/><rect "
             "x='365' y='222' width='60' height='30'/><rect x='455' y='222' width='60' "
             "height='30'/></g><rect x='0' y='300' width='640' height='6' fill='#9aa3ad'/>";
    case Scene::Avenue:
      return "<polygon points='260,150 380,150 640,360 0,360' fill='#6b6b6b'/><polygon "
             "points='270,150 290,150 150,360 60,360' fill='#3f9a55'/><polygon points='350,150 "
             "370,150 580,360 490,360' fill='#3f9a55'/><polygon points='318,150 322,150 "
             "330,360 310,360' fill='#f4f1ea'/><rect x='0' y='110' width='260' height='40' "
             "fill='" +
             far + "'/><rect x='380' y='100' width='260' height='50' fill='" + far + "'/>";
    case Scene::Pool:
      // Uses no palette colour, so the number changes nothing visible. The wave is one curve of 80
      // units and seven more that each mirror the last, 8 * 80 = 640, the full width; the swimmer
      // is drawn after it to lie on top.
      return "<rect width='640' height='360' fill='#2b7bb9'/><g stroke='#f4f1ea' "
             "stroke-width='6' stroke-dasharray='18 14'><line x1='0' y1='90' x2='640' "
             "y2='90'/><line x1='0' y1='180' x2='640' y2='180'/><line x1='0' y1='270' x2='640' "
             "y2='270'/></g><path d='M0 225 q40 -25 80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 "
             "0' fill='none' stroke='#bfe3ff' stroke-width='8'/><circle cx='330' cy='212' "
             "r='16' fill='#f4c28b'/>";
    case Scene::Pitch:
      return "<rect width='640' height='360' fill='#3b8c3f'/><g fill='none' stroke='#eaf4e4' "
             "stroke-width='5'><rect x='30' y='30' width='580' height='300'/><line x1='320' "
             "y1='30' x2='320' y2='330'/><circle cx='320' cy='180' r='55'/><rect x='30' "
             "y='110' width='70' height='140'/><rect x='540' y='110' width='70' "
             "height='140'/></g><circle cx='390' cy='200' r='14' fill='#fff' stroke='#222' "
             "stroke-width='3'/>";
    case Scene::Goal:
      return "<rect width='640' height='360' fill='#3b8c3f'/><rect x='120' y='80' width='400' "
             "height='200' fill='none' stroke='#fff' stroke-width='10'/><g stroke='#dfe9dc' "
             "stroke-width='2'><line x1='170' y1='80' x2='170' y2='280'/><line x1='220' y1='80' "
             "x2='220' y2='280'/><line x1='270' y1='80' x2='270' y2='280'/><line x1='320' "
             "y1='80' x2='320' y2='280'/><line x1='370' y1='80' x2='370' y2='280'/><line "
             "x1='420' y1='80' x2='420' y2='280'/><line x1='470' y1='80' x2='470' y2='280'/><line "
             "x1='120' y1='130' x2='520' y2='130'/><line x1='120' y1='180' x2='520' "
             "y2='180'/><line x1='120' y1='230' x2='520' y2='230'/></g><circle cx='320' "
             "cy='190' r='40' fill='" +
             near + "'/><rect x='290' y='225' width='60' height='55' fill='" + near + "'/>";
    case Scene::Trophy:
      return "<path d='M250 80 h140 v60 a70 70 0 0 1 -140 0 z' fill='#d9a514'/><path d='M250 "
             "95 h-35 a35 35 0 0 0 35 50 M390 95 h35 a35 35 0 0 1 -35 50' fill='none' "
             "stroke='#d9a514' stroke-width='10'/><rect x='305' y='205' width='30' height='45' "
             "fill='#b8860b'/><rect x='260' y='250' width='120' height='30' fill='" +
             near + "'/><rect x='0' y='300' width='640' height='60' fill='" + far + "'/>";
    case Scene::Stadium:
      return "<path d='M40 300 Q320 40 600 300 Z' fill='" + far +
             "'/><path d='M110 300 Q320 110 530 300 Z' fill='#f4f1ea'/><g stroke='" + near +
             "' stroke-width='6'><line x1='180' y1='300' x2='215' y2='180'/><line x1='320' "
             "y1='300' x2='320' y2='150'/><line x1='460' y1='300' x2='425' y2='180'/></g><rect "
             "x='0' y='300' width='640' height='60' fill='#3b8c3f'/>";
  }
  // Reached only by a value outside the enumerators; the picture is then plain sky. With no
  // default case, a compiler can warn when a new scene is not handled.
  return "";
}

}  // namespace

std::string demo_picture(Scene scene, int palette) {
  // The remainder keeps the index in range: 4 gives 4 % 3 = 1. A negative number turns into a
  // large unsigned one first, so it too ends in range.
  const Palette& p = kPalettes[static_cast<size_t>(palette) % std::size(kPalettes)];
  return std::string(
             "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='360' "
             "viewBox='0 0 640 360'><rect width='640' height='360' fill='") +
         p.sky + "'/>" + scene_shapes(scene, p) + "</svg>\n";
}

namespace {

// The ICO format is little-endian, so the low byte goes first whatever the host's order: 0x1234 is
// written as 34 12. put32 does the same with its halves.
void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xffff));
  put16(out, static_cast<uint16_t>(v >> 16));
}

// A white "N" on the site's red, as the pixel at (x, y) from the top left.
bool letter_at(int x, int y) {
  // The letter fills rows 7 to 24, with stems four pixels wide at columns 8 to 11 and 20 to 23.
  if (y < 7 || y > 24) return false;
  // The left edge of the slanted stroke, in whole pixels: 9 in row 7, 9 + 88 / 17 = 14 in row 15
  // and 20 in row 24, where the stroke meets the right stem exactly.
  const int diagonal = 9 + (y - 7) * 11 / 17;
  return (x >= 8 && x <= 11) || (x >= 20 && x <= 23) || (x >= diagonal && x <= diagonal + 3);
}

}  // namespace

std::string demo_favicon() {
  constexpr int kSide = 32;
  // Four bytes a pixel make 4096. The mask has one bit a pixel, so four bytes for each row of 32,
  // 128 in all.
  constexpr uint32_t kPixels = kSide * kSide * 4, kMask = kSide * 4;
  std::string ico;
  put16(ico, 0);  // the header: reserved, type 1 (icon), one image
  put16(ico, 1);
  put16(ico, 1);
  ico += static_cast<char>(kSide);  // the image's entry
  ico += static_cast<char>(kSide);
  // Appended as single characters: a string literal "\0" would add nothing, as it ends at its
  // first zero. These two bytes are the colour count, 0 for an image without a colour table, and a
  // reserved one.
  ico += '\0';
  ico += '\0';
  put16(ico, 1);
  put16(ico, 32);
  // The length of all that follows the entry: 40 + 4096 + 128 = 4264 bytes.
  put32(ico, 40 + kPixels + kMask);
  // Where the bitmap starts: 6 bytes of header and 16 of this entry.
  put32(ico, 22);
  put32(ico, 40);  // its bitmap header: the height counts the mask too
  put32(ico, kSide);
  put32(ico, kSide * 2);
  put16(ico, 1);
  put16(ico, 32);
  // The last six fields of the 40-byte header: no compression, then the size of the pixels and
  // mask together, then four left at zero.
  for (int i = 0; i < 6; ++i) put32(ico, i == 1 ? kPixels + kMask : 0);
  for (int y = kSide - 1; y >= 0; --y)  // rows bottom up, blue green red alpha
    for (int x = 0; x < kSide; ++x) {
      const bool white = letter_at(x, y);
      ico += static_cast<char>(white ? 0xff : 0x1a);
      ico += static_cast<char>(white ? 0xff : 0x16);
      ico += static_cast<char>(white ? 0xff : 0xa3);
      ico += static_cast<char>(0xff);
    }
  // A zero mask bit hides nothing, so the whole square is drawn.
  ico.append(kMask, '\0');
  return ico;
}

}  // namespace orvo::app
