#include "front/request_paths.h"

#include "base/text.h"
#include "front/error_handler.h"
#include "site/addresses.h"
#include "site/site_paths.h"
#include "store/categories.h"

namespace orvo::front {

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

std::string site_index_file(Context& ctx, std::string_view stored, Where where) {
  const std::filesystem::path path{std::string(text::trim(stored))};
  // Relative is how a copied or moved instance keeps writing into its own folder.
  if (path.empty() || path.is_absolute()) return path.string();
  return (site_root_folder(ctx, where) / path).string();
}

std::string make_category_folders(Context& ctx, const std::vector<std::string>& chain,
                                  Where where) {
  // Every name is checked before the first folder is made.
  const std::string path = site::category_folder(ctx.db(where), chain, where).path;
  const auto root = site_root_folder(ctx, where);
  site::CategoryLookup categories(ctx.db(where));
  std::string made;
  for (const std::string& id : chain) {
    made += categories.row(id, where).path + "/";
    if (!ctx.files().folder_exists(root / made)) ctx.files().create_folder(root / made, where);
  }
  return path;
}

std::string fileext(Context& ctx) {
  std::string ext;
  guarded(ctx, "fileext", [&] {
    ctx.category_chain = site::split_chain(ctx.request().value("CategoryID"));
    store::Cursor row =
        store::categories::file_ext(ctx.db(), store::Value(ctx.category_chain.back()));
    ext = row.field("FileExt").text();
  });
  return ext;
}

}  // namespace orvo::front
