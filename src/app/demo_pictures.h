// The demo's pictures, drawn by the demo itself so that the repository
// ships no image files: one small SVG scene per article (640 by 360, the
// size its templates give every picture) and the site's favicon.
#pragma once

#include <string>

namespace orvo::app {

// What a demo picture shows.
enum class Scene { Building, Mountains, NightTrain, Avenue, Pool, Pitch, Goal, Trophy, Stadium };

// The SVG text of `scene`, in the colours numbered `palette` (any number).
std::string demo_picture(Scene scene, int palette);

// A 32 by 32 icon in the ICO format (one 32-bit bitmap), served as /favicon.ico.
std::string demo_favicon();

}  // namespace orvo::app
