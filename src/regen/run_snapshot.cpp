/*
 * Carries a run's request fields and context values, as a single text, from the server that
 * started it to one that helps. The text has eight parts in a fixed order, and reading relies on
 * the same positions as writing. Applying a snapshot sets only the context values; the fields and
 * server variables serve to build the helper's request, which its context needs first.
 */
#include "regen/run_snapshot.h"

#include "base/failure.h"
#include "base/packed_text.h"

namespace orvo::regen {

namespace {

// Every request field that a page writer or the run reads: a helper's
// pages must come out as the starter's would, whatever the request held.
constexpr const char* kFields[] = {
    "result",          "action",   "CategoryID",    "reType",      "sTime",
    "eTime",           "ix",       "Title",         "NotPage",     "NewsID",
    "SpecialtyNewsID", "FileName", "ReviewTemplet", "SpecialtyID", "DelID"};
constexpr const char* kServerVariables[] = {"SERVER_NAME", "PATH_INFO"};

}  // namespace

std::string snapshot_of(front::Context& ctx) {
  const host::Request& r = ctx.request();
  std::vector<std::string> fields;
  for (const char* name : kFields)
    for (int i = 1; i <= r.count(name); ++i) {
      fields.emplace_back(name);
      fields.push_back(r.item(name, i));
    }
  std::vector<std::string> variables;
  for (const char* name : kServerVariables) {
    variables.emplace_back(name);
    variables.push_back(r.server_variable(name));
  }
  // The three lists are packed on their own first, so their lengths never change the number of
  // outer parts.
  return text::pack({text::pack(fields), text::pack(variables), ctx.language, ctx.user_name,
                     ctx.permissions, ctx.user_class, ctx.remote_image_extensions,
                     text::pack(ctx.category_chain)});
}

RunSnapshot parse_snapshot(const std::string& text) {
  const std::vector<std::string> parts = text::unpack(text);
  // A part added to or removed from the packing above needs this count and the indexes below
  // changed with it.
  if (parts.size() != 8)
    throw Failure(failure_number::kInvalidArgument, "a regeneration run's snapshot is damaged");
  RunSnapshot s;
  const std::vector<std::string> fields = text::unpack(parts[0]);
  // Pairs are appended, so repeated names keep all their values in order; a last name without a
  // value is dropped.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) s.fields.emplace_back(fields[i], fields[i + 1]);
  const std::vector<std::string> variables = text::unpack(parts[1]);
  for (size_t i = 0; i + 1 < variables.size(); i += 2)
    s.server_variables[variables[i]] = variables[i + 1];
  s.language = parts[2];
  s.user_name = parts[3];
  s.permissions = parts[4];
  s.user_class = parts[5];
  s.remote_image_extensions = parts[6];
  s.category_chain = text::unpack(parts[7]);
  return s;
}

void apply_snapshot(const RunSnapshot& snapshot, front::Context& ctx) {
  ctx.language = snapshot.language;
  ctx.user_name = snapshot.user_name;
  ctx.permissions = snapshot.permissions;
  ctx.user_class = snapshot.user_class;
  ctx.remote_image_extensions = snapshot.remote_image_extensions;
  ctx.category_chain = snapshot.category_chain;
}

}  // namespace orvo::regen
