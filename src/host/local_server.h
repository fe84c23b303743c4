// `host::Server` for a site whose files lie in a local folder: virtual paths
// map below the folder of the administration page or the site root.
#pragma once

#include <atomic>
#include <filesystem>

#include "host/web_host.h"

namespace orvo::host {

class LocalServer final : public Server {
 public:
  // `page_folder`: physical folder of the administration page;
  // `site_root`: physical folder served at "/"; `stopping`: the host's stop
  // flag, which must outlive this object (null: the host never stops).
  LocalServer(std::filesystem::path page_folder, std::filesystem::path site_root,
              const std::atomic<bool>* stopping = nullptr);

  std::filesystem::path map_path(std::string_view virtual_path) const override;
  void set_script_timeout(long seconds) override { script_timeout_ = seconds; }
  bool stopping() const override { return stopping_ && stopping_->load(); }

  long script_timeout() const { return script_timeout_; }

 private:
  std::filesystem::path page_folder_;
  std::filesystem::path site_root_;
  long script_timeout_ = 0;
  const std::atomic<bool>* stopping_;
};

}  // namespace orvo::host
