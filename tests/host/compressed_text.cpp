/*
 * Makes repeatable page-like text and decodes gzip and brotli streams, so tests can compare a
 * compressed body with its source. Both decoders collect output through a 64 KiB buffer until the
 * library reports something other than progress, free its state, and throw unless the stream
 * reached its end.
 */
#include "host/compressed_text.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <stdexcept>

namespace orvo::testing {

std::string page_text(size_t size) {
  std::string text = "<!DOCTYPE html><html><body>\n";
  // The multiplier scatters the link numbers (0, 7919, 15838, and 2944 for the 13th step), so
  // lines differ while the text stays the same on each run. Whole lines are added, so the result
  // can run past size.
  for (size_t i = 0; text.size() < size; ++i)
    text += "<p class=\"item\"><a href=\"/news/" + std::to_string(i * 7919 % 100003) +
            ".htm\">Article " + std::to_string(i) + "</a></p>\n";
  return text;
}

std::string gunzip(std::string_view gz) {
  z_stream z{};
  // 15 + 16: a gzip wrapper only.
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  std::string out;
  int status = Z_OK;
  char buffer[65536];
  // A cut-off stream ends the loop too: with no input left and no progress made, inflate returns
  // Z_BUF_ERROR.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("not a whole gzip stream");
  return out;
}

std::string unbrotli(std::string_view br) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) throw std::runtime_error("BrotliDecoderCreateInstance failed");
  const auto* next_in = reinterpret_cast<const uint8_t*>(br.data());
  size_t available_in = br.size();
  std::string out;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // A cut-off stream asks for more input instead, which leaves the loop and fails the check below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buffer[65536];
    uint8_t* next_out = buffer;
    size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) throw std::runtime_error("not a whole br stream");
  return out;
}

}  // namespace orvo::testing
