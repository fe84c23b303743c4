// `orvopro render`: expands a template file against an instance's database
// and prints the page text, so that template authors can preview it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace orvo::app {

struct RenderOptions {
  long page = 0;
  std::string next_page, ascend_page, override_chain, chain;
  std::string server_name = "localhost:8080";
};

// Writes the expanded text to `out` and error lines to `err`; returns the exit code.
int render(const std::filesystem::path& dir, const std::filesystem::path& template_file,
           const RenderOptions& options, std::ostream& out, std::ostream& err);

}  // namespace orvo::app
