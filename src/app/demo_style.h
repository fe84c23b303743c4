// The demo site's one stylesheet, /site.css: the newspaper look of the
// templates in demo_theme.h, from 360 px phones to 1440 px screens, light
// and dark by the reader's `prefers-color-scheme`.
#pragma once

#include <string_view>

namespace orvo::app {

std::string_view demo_stylesheet();

}  // namespace orvo::app
