/*
 * Derives the site's URL, its folder and a category's page extension from the current request.
 */
#include "front/request_paths.h"

#include "front/error_handler.h"
#include "site/addresses.h"
#include "site/site_paths.h"
#include "store/categories.h"

namespace orvo::front {

// Runs while `Context::desk` is still building, so the body must not ask for the desk: that would
// start the building again.
std::string allpath(Context& ctx) {
  std::string url;
  guarded(ctx, "allpath", [&] {
    const host::Request& request = ctx.request();
    url = site::site_root_url(request.server_variable("SERVER_NAME"),
                              request.server_variable("PATH_INFO"));
  });
  return url;
}

std::filesystem::path site_root_folder(Context& ctx, Where where) {
  return ctx.server(where).map_path("../..");
}

std::string fileext(Context& ctx) {
  std::string ext;
  guarded(ctx, "fileext", [&] {
    const std::vector<std::string> chain = site::split_chain(ctx.request().value("CategoryID"));
    // Only the last ID of the chain decides the extension.
    store::Cursor row = store::categories::file_ext(ctx.db(), store::Value(chain.back()));
    ext = row.field("FileExt").text();
  });
  return ext;
}

}  // namespace orvo::front
