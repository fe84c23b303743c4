// What a server that helps another's regeneration run needs to write pages
// as the run's own server would: the host name and root address the pages
// name, the language file of their texts, the topic the work names, and the
// types of pages the run writes. No user's name or password: no page needs
// them, and the work table is no place for credentials.
#pragma once

#include <filesystem>
#include <string>

#include "publish/desk.h"

namespace orvo::regen {

struct RunSnapshot {
  std::string server_name, root_url;
  std::string language_file;  // its name in the site's language folder
  std::string named_topic, types;
};

// The snapshot of the run that writes on `desk`, as one text.
std::string snapshot_of(const publish::Desk& desk, const std::string& types);
// Throws `Failure` on a text that `snapshot_of` did not make.
RunSnapshot parse_snapshot(const std::string& text);

// The site, texts and topic of a helper's desk from the snapshot, on the
// helper's own site folder (`site_root`).
void apply_snapshot(const RunSnapshot& snapshot, const std::filesystem::path& site_root,
                    publish::DeskSetup& setup);

}  // namespace orvo::regen
