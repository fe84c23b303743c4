#include "console/frame/render.h"

#include <kainjow/mustache.hpp>

#include "base/escape.h"
#include "base/failure.h"
#include "base/text.h"
#include "console/frame/embedded_files.h"

namespace orvo::console {

namespace mustache = kainjow::mustache;

namespace {

constexpr std::string_view kSuffix = ".mustache";

// Partials are found by name among the values too, and a text found there
// would be parsed as a template: so a value may never take a partial's name.
// Partials are named "_..." and values never are.
mustache::data data_of(const View& view, std::source_location where) {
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
          for (const View& item : v) list.push_back(data_of(item, where));
          return list;
        } else {
          mustache::data object;
          for (const auto& [key, member] : v) {
            if (key.empty() || key[0] == '_')
              throw Failure(failure_number::kInvalidArgument,
                            "a console value may not be named '" + key + "'", where);
            object.set(key, data_of(member, where));
          }
          return object;
        }
      },
      view.value());
}

std::string rendered(mustache::mustache& templ, mustache::data& data, std::string_view what,
                     std::source_location where) {
  if (!templ.is_valid())
    throw Failure(
        failure_number::kInvalidArgument,
        "the console template " + std::string(what) + " does not parse: " + templ.error_message(),
        where);
  std::string page = templ.render(data);
  if (!templ.is_valid())
    throw Failure(failure_number::kInvalidArgument,
                  "the console template " + std::string(what) + " failed: " + templ.error_message(),
                  where);
  return page;
}

void add_partials(mustache::data& data) {
  for (const auto& [file, text] : embedded_files()) {
    if (!file.ends_with(kSuffix)) continue;
    const std::string body(text);
    data.set("_" + std::string(file.substr(0, file.size() - kSuffix.size())),
             mustache::partial([body] { return body; }));
  }
}

}  // namespace

std::string render_text(std::string_view templ, const View& view, std::source_location where) {
  mustache::mustache compiled{std::string(templ)};
  mustache::data data = data_of(view, where);
  if (!data.is_object())
    throw Failure(failure_number::kInvalidArgument, "a console page needs an object view", where);
  add_partials(data);
  return rendered(compiled, data, "text", where);
}

std::string render(std::string_view name, const View& view, std::source_location where) {
  const auto found = embedded_files().find(std::string(name) + std::string(kSuffix));
  if (found == embedded_files().end())
    throw Failure(failure_number::kInvalidArgument,
                  "there is no console template " + std::string(name), where);
  return render_text(found->second, view, where);
}

std::string safe_link(std::string_view address) {
  return text::link_address(address);
}

}  // namespace orvo::console
