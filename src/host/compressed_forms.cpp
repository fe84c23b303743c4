#include "host/compressed_forms.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <limits>
#include <new>

namespace orvo::host {

namespace {

// Made on an I/O thread, once a file: levels that cost tens of
// milliseconds for the largest file the cache keeps, not seconds.
constexpr int kGzipLevel = 6;
constexpr int kBrotliQuality = 5;

// Windows of 32 KiB and more: zlib's "window bits" 15, plus 16 for a gzip
// wrapper instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kGzipMemLevel = 8;

// A stream that frees its state however the compression ends.
class Deflater {
 public:
  Deflater() {
    ok_ = deflateInit2(&stream_, kGzipLevel, Z_DEFLATED, kGzipWindowBits, kGzipMemLevel,
                       Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

// The output cut to what was written, without the rest of its buffer.
std::optional<std::string> fitted(std::string out, size_t size) {
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

}  // namespace

std::optional<std::string> gzip_of(std::string_view bytes) {
  if (bytes.size() < 2 || bytes.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
  Deflater deflater;
  if (!deflater.ok()) return std::nullopt;
  // One byte short of the input: a form that does not fit is not worth
  // sending, and the compressor stops there.
  std::string out(bytes.size() - 1, '\0');
  z_stream& z = deflater.stream();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Anything but the stream's end: the output did not fit, or zlib failed.
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return std::nullopt;
  return fitted(std::move(out), z.total_out);
}

std::optional<std::string> brotli_of(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  std::string out(bytes.size() - 1, '\0');  // as for gzip
  size_t size = out.size();
  // False also when the output does not fit.
  if (!BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    return std::nullopt;
  return fitted(std::move(out), size);
}

const std::string* CompressedForms::get(Coding coding, std::string_view bytes) const {
  if (coding == Coding::identity) return nullptr;
  Form& form = forms_[coding == Coding::gzip ? 0 : 1];
  int state = form.state.load(std::memory_order_acquire);
  if (state == kMade) return &form.bytes;
  // Only the thread that moves the form out of kNone makes it; the others
  // go on without it.
  if (state != kNone || !form.state.compare_exchange_strong(state, kMaking)) return nullptr;
  std::optional<std::string> made;
  try {
    made = coding == Coding::gzip ? gzip_of(bytes) : brotli_of(bytes);
  } catch (const std::bad_alloc&) {
    // No memory now: the form is tried again by a later request.
    form.state.store(kNone, std::memory_order_release);
    return nullptr;
  }
  if (!made) {
    form.state.store(kUseless, std::memory_order_release);
    return nullptr;
  }
  form.bytes = std::move(*made);
  form.state.store(kMade, std::memory_order_release);
  return &form.bytes;
}

}  // namespace orvo::host
