// Pictures read with libvips: what an uploaded file is (told by decoding its
// header, never by its name), and the copies the site serves, written without
// any metadata (no EXIF, so no location; no XMP, IPTC or comments).
//
// `Picture::read` takes the bytes of a JPEG, PNG, GIF or WebP file and looks
// at the header only; its size is known before a pixel is decoded, so a
// small file that claims a huge image (a decompression bomb) is refused by
// the caller's pixel limit without costing the memory. `encoded` then
// decodes, turns the picture upright as its orientation tag says (the tag
// goes with the rest of the metadata) and encodes it again in its own
// format, at its width or scaled down to a smaller one. Failures of libvips
// throw `orvo::Failure` naming the step and libvips' message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

typedef struct _VipsImage VipsImage;

namespace orvo::store {

class Picture {
 public:
  // The picture of `bytes` (its header read), or nullopt when they are not
  // an image of one of the four kinds. Keeps its own copy of the bytes.
  static std::optional<Picture> read(std::string_view bytes,
                                     std::source_location where = std::source_location::current());

  Picture(Picture&&) noexcept;
  Picture& operator=(Picture&&) noexcept;
  ~Picture();

  // As stored in the file, before any turn.
  int width() const;
  int height() const;
  std::int64_t pixels() const { return std::int64_t{width()} * height(); }
  // "jpeg", "png", "gif" or "webp"; the file extension and the MIME type of it.
  const std::string& format() const { return format_; }
  std::string extension() const;
  std::string mime_type() const;

  struct Encoded {
    std::string bytes;
    int width = 0, height = 0;
  };
  // The picture upright, `width` pixels wide (0: as wide as it is; never
  // wider), height in proportion, in its format and without metadata.
  Encoded encoded(int width = 0,
                  std::source_location where = std::source_location::current()) const;

 private:
  struct Unref {
    void operator()(VipsImage* image) const;
  };
  using Image = std::unique_ptr<VipsImage, Unref>;
  Picture(std::unique_ptr<std::string> bytes, Image header, std::string format);

  std::unique_ptr<std::string> bytes_;  // the header image reads from these
  Image header_;
  std::string format_;
};

// Whether the encoded `bytes` carry any metadata block libvips reads
// (EXIF, XMP, IPTC, an ICC profile, comments); for tests and checks.
bool has_metadata(std::string_view bytes);

}  // namespace orvo::store
