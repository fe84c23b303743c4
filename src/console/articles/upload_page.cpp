#include "console/articles/image_upload.h"
#include "console/frame/pages.h"
#include "front/permission.h"
#include "store/media.h"

namespace orvo::console {

namespace {

host::SiteAnswer plain(int status, std::string text) {
  host::SiteAnswer answer;
  answer.status = status;
  answer.content_type = "text/plain; charset=utf-8";
  answer.body = std::move(text);
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return answer;
}

}  // namespace

host::SiteAnswer upload_page(Frame& frame) {
  const Texts& t = frame.texts();
  if (frame.request().method != "POST") return plain(405, "POST an image as ImageFile.");
  // An image goes into a body: only who may add or change an article may store one.
  const ConsoleUser& user = *frame.user();
  if (!front::holds_permission(user.purview, user.system_set, "news|add") &&
      !front::holds_permission(user.purview, user.system_set, "news|modify"))
    return plain(403, t("UploadNoRight"));
  if (frame.fields().count("ImageFile") != 1) return plain(400, t("UploadNoFile"));
  const std::string bytes = frame.fields().item("ImageFile", 1);
  using Problem = StoredImage::Problem;
  const std::size_t limit = frame.setup().upload_limit;
  const StoredImage stored = store_image(frame.db(), frame.setup().site_root, bytes, limit,
                                         frame.clock().now(), user.name);
  switch (stored.problem) {
    case Problem::kNone:
      return plain(200, frame.site_url() + stored.address);
    case Problem::kNoFile:
      return plain(400, t("UploadNoFile"));
    case Problem::kTooLarge:
      return plain(413, t.format("UploadTooLarge", {megabytes(limit)}));
    case Problem::kNotImage:
      return plain(415, t("UploadNotImage"));
    case Problem::kTooManyPixels:
      return plain(413,
                   t.format("UploadTooManyPixels",
                            {std::to_string(store::media::pixel_limit(frame.db()) / 1'000'000)}));
    case Problem::kNoFolder:
      return plain(409, t("UploadNoFolder"));
  }
  return plain(500, "");
}

}  // namespace orvo::console
