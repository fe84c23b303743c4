#include "store/vips_library.h"

#include <dlfcn.h>

#include <string>

#include "base/failure.h"

namespace orvo::store {

namespace {

constexpr const char* kLibrary = "libvips.so.42";

[[noreturn]] void missing(const std::string& what, std::source_location where) {
  const char* why = dlerror();
  throw Failure(failure_number::kObjectRequired,
                what + " could not be loaded (scripts/bootstrap installs libvips-dev): " +
                    (why ? why : "unknown reason"),
                where);
}

template <class Function>
void resolve(void* library, Function& function, const char* name, std::source_location where) {
  void* found = dlsym(library, name);
  if (found == nullptr) missing(std::string(kLibrary) + "'s " + name, where);
  function = reinterpret_cast<Function>(found);
}

VipsCalls load(std::source_location where) {
  // Never closed: libvips keeps threads and caches for the process's life.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) missing(kLibrary, where);
  VipsCalls c{};
  resolve(library, c.init, "vips_init", where);
  resolve(library, c.cache_set_max, "vips_cache_set_max", where);
  resolve(library, c.error_buffer, "vips_error_buffer", where);
  resolve(library, c.error_clear, "vips_error_clear", where);
  resolve(library, c.find_load_buffer, "vips_foreign_find_load_buffer", where);
  resolve(library, c.new_from_buffer, "vips_image_new_from_buffer", where);
  resolve(library, c.get_width, "vips_image_get_width", where);
  resolve(library, c.get_height, "vips_image_get_height", where);
  resolve(library, c.get_fields, "vips_image_get_fields", where);
  resolve(library, c.thumbnail_buffer, "vips_thumbnail_buffer", where);
  resolve(library, c.autorot, "vips_autorot", where);
  resolve(library, c.write_to_buffer, "vips_image_write_to_buffer", where);
  resolve(library, c.object_unref, "g_object_unref", where);
  resolve(library, c.free, "g_free", where);
  resolve(library, c.strfreev, "g_strfreev", where);
  if (c.init("orvopro") != 0) {
    const std::string why = c.error_buffer();
    throw Failure(failure_number::kObjectRequired, "libvips did not start: " + why, where);
  }
  // Loads from memory would otherwise be cached by the address of bytes that
  // are freed after the request: a later upload at that address could come
  // back as an earlier one's picture.
  c.cache_set_max(0);
  return c;
}

}  // namespace

const VipsCalls& vips(std::source_location where) {
  // Made once, by the first caller (a failed load is tried again next time).
  static const VipsCalls calls = load(where);
  return calls;
}

}  // namespace orvo::store
