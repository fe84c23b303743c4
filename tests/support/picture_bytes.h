// Real pictures for tests, made with libvips: a PNG or JPEG of a given size,
// and a JPEG carrying an EXIF block with a GPS position.
#pragma once

#include <string>

namespace orvo::testing {

// A `width` x `height` picture of a colour gradient, "png", "jpg", "gif" or "webp".
std::string picture_bytes(int width, int height, const std::string& format = "png");

// A JPEG with an APP1 EXIF block whose GPS directory holds latitude 48 N.
std::string jpeg_with_gps(int width, int height);

// A PNG header that claims `width` x `height` pixels, with no pixel data.
std::string png_header_only(unsigned width, unsigned height);

}  // namespace orvo::testing
