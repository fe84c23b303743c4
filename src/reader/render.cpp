#include "reader/render.h"

#include <kainjow/mustache.hpp>

#include "base/failure.h"
#include "reader/embedded_files.h"

namespace orvo::reader {

namespace mustache = kainjow::mustache;

namespace {

mustache::data data_of(const View& view) {
  return std::visit(
      [](const auto& v) -> mustache::data {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          // An empty text is false in a section, as in other Mustache renderers.
          return v.empty() ? mustache::data(false) : mustache::data(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return mustache::data(v);
        } else if constexpr (std::is_same_v<T, View::Items>) {
          mustache::data list(mustache::data::type::list);
          for (const View& item : v) list.push_back(data_of(item));
          return list;
        } else {
          mustache::data object;
          for (const auto& [key, member] : v) object.set(key, data_of(member));
          return object;
        }
      },
      view.value());
}

}  // namespace

std::string render(std::string_view name, const View& view, std::source_location where) {
  const std::string file = std::string(name) + ".mustache";
  const auto found = embedded_files().find(file);
  if (found == embedded_files().end())
    throw Failure(failure_number::kInvalidArgument, "there is no reader template " + file, where);
  mustache::mustache templ{std::string(found->second)};
  mustache::data data = data_of(view);
  std::string page = templ.is_valid() ? templ.render(data) : "";
  // A template that does not parse, or fails while filled, is a fault of the build.
  if (!templ.is_valid())
    throw Failure(failure_number::kInvalidArgument,
                  "the reader template " + file + " failed: " + templ.error_message(), where);
  return page;
}

}  // namespace orvo::reader
