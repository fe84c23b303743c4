#include "base/mustache_page.h"

#include <kainjow/mustache.hpp>

#include "base/failure.h"

namespace orvo {

namespace mustache = kainjow::mustache;

namespace {

constexpr std::string_view kSuffix = ".mustache";

// Partials are found by name among the values too, and a text found there
// would be parsed as a template: so a value may never take a partial's name.
// Partials are named "_..." and values never are.
mustache::data data_of(const View& view, std::string_view what, std::source_location where) {
  return std::visit(
      [&](const auto& v) -> mustache::data {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          // An empty text is false in a section, as in other Mustache renderers.
          return v.empty() ? mustache::data(false) : mustache::data(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return mustache::data(v);
        } else if constexpr (std::is_same_v<T, View::Items>) {
          mustache::data list(mustache::data::type::list);
          for (const View& item : v) list.push_back(data_of(item, what, where));
          return list;
        } else {
          mustache::data object;
          for (const auto& [key, member] : v) {
            if (key.empty() || key[0] == '_')
              throw Failure(failure_number::kInvalidArgument,
                            "a value of " + std::string(what) + " may not be named '" + key + "'",
                            where);
            object.set(key, data_of(member, what, where));
          }
          return object;
        }
      },
      view.value());
}

void add_partials(mustache::data& data, const TemplateFiles& files) {
  for (const auto& [file, text] : files) {
    if (!file.ends_with(kSuffix)) continue;
    const std::string body(text);
    data.set("_" + std::string(file.substr(0, file.size() - kSuffix.size())),
             mustache::partial([body] { return body; }));
  }
}

}  // namespace

std::string render_mustache(std::string_view templ, const View& view, const TemplateFiles* partials,
                            std::string_view what, std::source_location where) {
  mustache::mustache compiled{std::string(templ)};
  mustache::data data = data_of(view, what, where);
  if (!data.is_object())
    throw Failure(failure_number::kInvalidArgument,
                  "the view of " + std::string(what) + " is not an object", where);
  if (partials) add_partials(data, *partials);
  if (!compiled.is_valid())
    throw Failure(failure_number::kInvalidArgument,
                  std::string(what) + " does not parse: " + compiled.error_message(), where);
  std::string page = compiled.render(data);
  if (!compiled.is_valid())
    throw Failure(failure_number::kInvalidArgument,
                  std::string(what) + " failed: " + compiled.error_message(), where);
  return page;
}

}  // namespace orvo
