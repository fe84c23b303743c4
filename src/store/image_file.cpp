/*
 * Recognises an image from its bytes, reads its header lazily and writes it out again upright,
 * stripped and, if asked, smaller. Picture::read pairs a private copy of the bytes with the header
 * image that reads from them; encoded goes back to those bytes for each copy it makes, so one
 * Picture can give several sizes. read clears libvips' error buffer and returns nullopt for bad
 * input, while later steps go through fail, which throws.
 */
#include "store/image_file.h"

#include <array>

#include "base/failure.h"
#include "store/vips_library.h"

namespace orvo::store {

namespace {

[[noreturn]] void fail(std::string_view step, std::source_location where) {
  // The text is copied before the buffer is cleared, and cleared so that the next failure does not
  // report this one's message too.
  std::string message = vips(where).error_buffer();
  vips(where).error_clear();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  throw Failure(failure_number::kInvalidArgument,
                "image " + std::string(step) + " failed: " + message, where);
}

// The kind a loader of libvips reads, among those the site takes; "" for any other
// (SVG can carry script; PDF, TIFF and the rest are no web pictures).
std::string kind_of_loader(std::string_view loader) {
  // Builds of libvips name some loaders after the library they use.
  constexpr std::array<std::pair<std::string_view, const char*>, 6> kinds = {
      {{"VipsForeignLoadJpeg", "jpeg"},
       {"VipsForeignLoadPng", "png"},
       {"VipsForeignLoadSpng", "png"},
       {"VipsForeignLoadGif", "gif"},
       {"VipsForeignLoadNsgif", "gif"},
       {"VipsForeignLoadWebp", "webp"}}};
  // A prefix is enough, as the class name goes on with the kind of input:
  // "VipsForeignLoadJpegBuffer" gives "jpeg".
  for (const auto& [prefix, kind] : kinds)
    if (loader.starts_with(prefix)) return kind;
  return "";
}

// libvips allocates the encoded buffer with GLib, so GLib's free has to release it, not delete.
struct GFree {
  void operator()(void* p) const { vips().free(p); }
};

}  // namespace

void Picture::Unref::operator()(VipsImage* image) const {
  vips().object_unref(image);
}

Picture::Picture(std::unique_ptr<std::string> bytes, Image header, std::string format)
    : bytes_(std::move(bytes)), header_(std::move(header)), format_(std::move(format)) {}
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;
// Members are destroyed in reverse order, so header_ is released before the bytes it reads from.
Picture::~Picture() = default;

std::optional<Picture> Picture::read(std::string_view bytes, std::source_location where) {
  const VipsCalls& v = vips(where);
  // On the heap, so that moving the Picture leaves the characters at the address libvips was
  // given; a short std::string held directly would move its characters along.
  auto copy = std::make_unique<std::string>(bytes);
  const char* loader = v.find_load_buffer(copy->data(), copy->size());
  if (loader == nullptr) {
    v.error_clear();
    return std::nullopt;
  }
  std::string format = kind_of_loader(loader);
  if (format.empty()) return std::nullopt;
  // Sequential and lazy: only the header is read here.
  VipsImage* header =
      v.new_from_buffer(copy->data(), copy->size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  if (header == nullptr) {
    v.error_clear();
    return std::nullopt;
  }
  return Picture(std::move(copy), Image(header), std::move(format));
}

int Picture::width() const {
  return vips().get_width(header_.get());
}

int Picture::height() const {
  return vips().get_height(header_.get());
}

std::string Picture::extension() const {
  return format_ == "jpeg" ? "jpg" : format_;
}

std::string Picture::mime_type() const {
  return "image/" + format_;
}

Picture::Encoded Picture::encoded(int width, std::source_location where) const {
  const VipsCalls& v = vips(where);
  VipsImage* out = nullptr;
  // With a stored width of 4000, 800 scales down, while 0, 4000 or 5000 take the full-size branch.
  // The height limit of VIPS_MAX_COORD leaves the width alone to set the scale.
  if (width > 0 && width < this->width()) {
    // Scales while it decodes (JPEG, WebP) and turns the picture upright.
    if (v.thumbnail_buffer(bytes_->data(), bytes_->size(), &out, width, "height", VIPS_MAX_COORD,
                           "size", VIPS_SIZE_DOWN, nullptr) != 0)
      fail("resize", where);
  } else {
    // Broken or missing pixel data fails here instead of coming out grey.
    Image full(v.new_from_buffer(bytes_->data(), bytes_->size(), "", "fail_on", VIPS_FAIL_ON_ERROR,
                                 nullptr));
    if (!full) fail("decode", where);
    if (v.autorot(full.get(), &out, nullptr) != 0) fail("turn", where);
  }
  const Image image(out);
  // The suffix picks the encoder and the brackets carry its options, as in ".jpg[Q=85,strip]" or
  // ".png[strip]".
  const std::string saver = format_ == "jpeg" || format_ == "webp"
                                ? "." + extension() + "[Q=85,strip]"
                                : "." + extension() + "[strip]";
  void* data = nullptr;
  size_t size = 0;
  if (v.write_to_buffer(image.get(), saver.c_str(), &data, &size, nullptr) != 0)
    fail("encode", where);
  const std::unique_ptr<void, GFree> owned(data);
  // The size is that of the turned image, so a picture stored on its side comes back with width
  // and height swapped against width() and height().
  return {std::string(static_cast<const char*>(data), size), v.get_width(image.get()),
          v.get_height(image.get())};
}

bool has_metadata(std::string_view bytes) {
  const VipsCalls& v = vips();
  // Declared before the image, so that it outlives the lazy reads from it.
  const std::string copy(bytes);
  VipsImage* raw = v.new_from_buffer(copy.data(), copy.size(), "", nullptr);
  if (raw == nullptr) fail("metadata read", std::source_location::current());
  const std::unique_ptr<VipsImage, void (*)(VipsImage*)> image(
      raw, [](VipsImage* i) { vips().object_unref(i); });
  // The list of names ends with a null pointer, which stops the loop below; strfreev frees the
  // names and the list together.
  const std::unique_ptr<gchar*, void (*)(gchar**)> fields(v.get_fields(image.get()), v.strfreev);
  for (gchar** field = fields.get(); *field != nullptr; ++field) {
    const std::string_view name = *field;
    for (std::string_view kind :
         {"exif-", "xmp-", "iptc-", "icc-", "jpeg-comment", "png-comment", "gif-comment"})
      if (name.starts_with(kind)) return true;
  }
  return false;
}

}  // namespace orvo::store
