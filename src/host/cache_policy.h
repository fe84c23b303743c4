// How long a browser may keep a static file of the site without asking
// again (the Cache-Control of its answers).
//
//   pages (".htm", ".html", ".shtml") and feeds (".xml")
//       "no-cache": asked about at every use; the engine rewrites them under
//       the same names, and an unchanged one costs a 304 without a body
//   files below the site's "UploadFiles" folder (any letter case)
//       "public, max-age=31536000, immutable": uploads and localised images
//       get names of their own, never used for other contents
//   anything else (the site's style sheets, scripts, images)
//       "public, max-age=300": used for five minutes, then asked about
#pragma once

#include <string>
#include <string_view>

namespace orvo::host {

// `url_path`: the decoded path asked for; `file`: the name of the file served.
std::string cache_control_of(std::string_view url_path, std::string_view file);

}  // namespace orvo::host
