/*
 * Carries what page writing depends on from a run's own server to a helper: the desk's values are
 * packed into one text, unpacked there, and laid over the helper's desk setup.
 */
#include "regen/run_snapshot.h"

#include "base/failure.h"
#include "base/packed_text.h"
#include "site/plain_name.h"

namespace orvo::regen {

std::string snapshot_of(const publish::Desk& desk, const std::string& types) {
  const publish::DeskSetup& setup = desk.setup();
  // The order is the format: `parse_snapshot` reads the five parts back by position.
  return text::pack({setup.site.server_name, setup.site.root_url,
                     setup.language_file.filename().string(), setup.named_topic, types});
}

RunSnapshot parse_snapshot(const std::string& text) {
  const std::vector<std::string> parts = text::unpack(text);
  if (parts.size() != 5)
    throw Failure(failure_number::kInvalidArgument, "a regeneration run's snapshot is damaged");
  return {parts[0], parts[1], parts[2], parts[3], parts[4]};
}

// A language file name that is not plain leaves `setup.language_file` as it was.
void apply_snapshot(const RunSnapshot& snapshot, const std::filesystem::path& site_root,
                    publish::DeskSetup& setup) {
  setup.site = {snapshot.server_name, snapshot.root_url, site_root};
  // Only a plain name counts: it comes from another server.
  if (site::plain_name(snapshot.language_file))
    setup.language_file = site_root / "admin" / "language" / snapshot.language_file;
  setup.named_topic = snapshot.named_topic;
}

}  // namespace orvo::regen
