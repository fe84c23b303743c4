// libvips, loaded when the first picture is read rather than linked: its
// sixty-odd libraries (cairo, poppler's kin, OpenEXR, ...) would otherwise
// load, and take their memory, in every process of the program, a page
// writer's too. Only store/image_file uses it.
#pragma once

#include <vips/vips.h>

#include <source_location>

namespace orvo::store {

// The functions of libvips and GLib that the pictures use, by their own types.
struct VipsCalls {
  decltype(&::vips_init) init;
  decltype(&::vips_cache_set_max) cache_set_max;
  decltype(&::vips_error_buffer) error_buffer;
  decltype(&::vips_error_clear) error_clear;
  decltype(&::vips_foreign_find_load_buffer) find_load_buffer;
  decltype(&::vips_image_new_from_buffer) new_from_buffer;
  decltype(&::vips_image_get_width) get_width;
  decltype(&::vips_image_get_height) get_height;
  decltype(&::vips_image_get_fields) get_fields;
  decltype(&::vips_thumbnail_buffer) thumbnail_buffer;
  decltype(&::vips_autorot) autorot;
  decltype(&::vips_image_write_to_buffer) write_to_buffer;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_free) free;
  decltype(&::g_strfreev) strfreev;
};

// The library, loaded and started at the first call (one process-wide
// handle: a library is loaded once per process whoever asks). Throws
// `orvo::Failure` naming the library or function that is missing.
const VipsCalls& vips(std::source_location where = std::source_location::current());

}  // namespace orvo::store
