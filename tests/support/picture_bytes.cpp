/*
 * Builds image files in memory. libvips encodes a computed gradient for the plain pictures; the
 * GPS variant takes such a JPEG and splices a hand-made EXIF segment into it, while the
 * header-only PNG is put together chunk by chunk without libvips. The small append helpers fix the
 * byte order: low byte first for the TIFF block, high byte first for PNG.
 */
#include "support/picture_bytes.h"

#include <vips/vips.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace orvo::testing {

namespace {

// Low byte first: 0x8825 becomes 25 88.
void append16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void append32(std::string& s, unsigned v) {
  append16(s, v & 0xffff);
  append16(s, v >> 16);
}
// High byte first: 13 becomes 00 00 00 0D.
void append32_big(std::string& s, unsigned v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
}

// One TIFF directory entry, little-endian.
void entry(std::string& s, unsigned tag, unsigned type, unsigned count, unsigned value) {
  append16(s, tag);
  append16(s, type);
  append32(s, count);
  append32(s, value);
}

}  // namespace

std::string picture_bytes(int width, int height, const std::string& format) {
  if (VIPS_INIT("orvo_tests") != 0) throw std::runtime_error("vips start");
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      // Scales the column to 0..255: a width of 5 gives 0, 63, 127, 191, 255. The max keeps a
      // picture one pixel wide from dividing by zero.
      p[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
      p[2] = 128;
    }
  // libvips does not copy this memory, so `pixels` must live until the image has been written and
  // released.
  VipsImage* image =
      vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
  if (image == nullptr) throw std::runtime_error(vips_error_buffer());
  void* data = nullptr;
  size_t size = 0;
  const std::string suffix = "." + format;
  const int failed = vips_image_write_to_buffer(image, suffix.c_str(), &data, &size, nullptr);
  // Released before the result is checked, so a failed write does not leak the image.
  g_object_unref(image);
  if (failed != 0) throw std::runtime_error(vips_error_buffer());
  std::string bytes(static_cast<const char*>(data), size);
  g_free(data);
  return bytes;
}

std::string jpeg_with_gps(int width, int height) {
  const std::string jpeg = picture_bytes(width, height, "jpg");
  // TIFF: header, IFD0 with the GPS directory's offset, the GPS directory
  // (latitude reference and latitude), then the latitude's three rationals.
  std::string tiff = "II*";
  // Added apart, since a zero byte inside the literal would end the string there. With the '*' it
  // forms the 16-bit TIFF number 42.
  tiff += '\0';
  append32(tiff, 8);
  append16(tiff, 1);
  // 26 is the 8-byte header, a 2-byte entry count, one 12-byte entry and the 4-byte offset of the
  // next directory.
  entry(tiff, 0x8825, 4, 1, 26);  // GPS directory at 26
  append32(tiff, 0);
  append16(tiff, 2);
  entry(tiff, 0x0001, 2, 2, 'N');  // "N\0" fits in the value
  // 56 is 26 plus the count (2), two entries (24) and the next offset (4). A change in the number
  // of entries moves both offsets.
  entry(tiff, 0x0002, 5, 3, 56);   // three rationals at 56
  append32(tiff, 0);
  // Numerator and denominator in turn: 48/1 degrees, 30/1 minutes, 0/1 seconds.
  for (unsigned v : {48u, 1u, 30u, 1u, 0u, 1u}) append32(tiff, v);
  std::string app1 = "Exif";
  app1 += std::string(2, '\0');
  app1 += tiff;
  std::string segment = "\xFF\xE1";
  // The length is high byte first and counts its own two bytes but not the marker: 6 bytes of
  // "Exif" prefix and 80 of TIFF give 88.
  segment += static_cast<char>(((app1.size() + 2) >> 8) & 0xff);
  segment += static_cast<char>((app1.size() + 2) & 0xff);
  segment += app1;
  // Right after the start of image, before everything the encoder wrote.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string png_header_only(unsigned width, unsigned height) {
  std::string ihdr = "IHDR";
  append32_big(ihdr, width);
  append32_big(ihdr, height);
  // The explicit length keeps the zero bytes, at which a plain literal would be cut.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  // Counts the data only: two 4-byte sizes and 5 more bytes, without the type name.
  append32_big(png, 13);
  png += ihdr;
  // A chunk's checksum covers its type name and data but not its length, which is why `ihdr`
  // begins with the name.
  append32_big(png, static_cast<unsigned>(
                        crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), ihdr.size())));
  std::string idat = "IDAT";
  idat += std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);  // an empty zlib stream
  append32_big(png, 8);
  png += idat;
  append32_big(png, static_cast<unsigned>(
                        crc32(0, reinterpret_cast<const Bytef*>(idat.data()), idat.size())));
  append32_big(png, 0);
  png += "IEND";
  // The end chunk has no data, so its checksum is the same in every PNG.
  append32_big(png, 0xAE426082);
  return png;
}

}  // namespace orvo::testing
