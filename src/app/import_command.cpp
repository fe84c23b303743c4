/*
 * Declares the import subcommand and runs it from the parser's callback. The options are parsed
 * straight into a shared command object, which the callback hands to the import once parsing has
 * filled it. Progress and errors go to stderr and the summary to stdout, so the summary can be
 * redirected alone.
 */
#include "app/import_command.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include "app/import_run.h"

namespace orvo::app {

namespace {

struct ImportCommand {
  std::string dir;
  import::ImportOptions options;
};

// Turns any standard exception into a message and status 1. Skipped items do not throw, so an
// import that skips some still returns 0.
int run(const ImportCommand& command) {
  try {
    import::Progress progress(std::cerr, isatty(STDERR_FILENO) == 1);
    const import::Summary summary = import::import_site(command.dir, command.options, progress);
    summary.print(std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "orvopro import: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

void add_import_command(CLI::App& cli) {
  // Shared because the parser keeps references to these fields and runs the callback after this
  // function has returned; the callback's copy of the pointer keeps them alive.
  auto command = std::make_shared<ImportCommand>();
  import::ImportOptions& o = command->options;
  auto* cmd = cli.add_subcommand(
      "import",
      "Move a site into the instance in DIR from a WXR export file or an RSS 2.0 / Atom feed;\n"
      "importing the same source again changes nothing");
  cmd->add_option("DIR", command->dir, "folder of the instance")->required();
  auto* wxr = cmd->add_option("--wxr", o.wxr, "the WXR export file")->check(CLI::ExistingFile);
  auto* rss = cmd->add_option("--rss", o.feed, "a feed: its file, or its http(s):// address");
  wxr->excludes(rss);
  cmd->add_option("--uploads", o.uploads,
                  "the old site's uploads folder: attachments are copied from it instead of "
                  "fetched")
      ->check(CLI::ExistingDirectory)
      ->needs(wxr);
  cmd->add_option("--category", o.feed_category,
                  "category of a feed's articles, made at the top when missing")
      ->capture_default_str();
  cmd->add_option("--pages-category", o.pages_category,
                  "category of the export's pages, made at the top when missing")
      ->capture_default_str();
  cmd->add_option("--user", o.user, "the user whose ADDs store the articles")
      ->capture_default_str();
  cmd->add_option("--server-name", o.server_name,
                  "host name of the site in the pages written (default: the site's address)");
  cmd->add_option("--fetch-allow", o.fetch_allow,
                  "address range (CIDR) that images and the feed may be fetched from although "
                  "not public; repeatable")
      ->allow_extra_args(false);
  // Giving both sources is already refused by excludes(); giving neither has to be checked here.
  // The RuntimeError carries the status out through the parser.
  cmd->callback([command] {
    if (command->options.wxr.empty() && command->options.feed.empty())
      throw CLI::ValidationError("import", "name --wxr FILE or --rss URL-or-FILE");
    const int status = run(*command);
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvo::app
