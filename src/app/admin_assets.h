// The files that result pages load from the site: the stylesheet, the
// browser functions `Movego` and `menugo`, and the images of the message box
// and the progress bar.
#pragma once

#include <filesystem>

namespace orvo::app {

// Writes them below `admin_folder` (the instance's public/admin), making the folders.
void write_admin_assets(const std::filesystem::path& admin_folder);

}  // namespace orvo::app
