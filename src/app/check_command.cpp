/*
 * Registers the subcommand with the parser and hands back a function that runs it once the command
 * line has been parsed.
 */
#include "app/check_command.h"

#include <iostream>
#include <memory>

#include "app/check_site.h"

namespace orvo::app {

std::function<int()> add_check_command(CLI::App& cli) {
  struct Values {
    std::string dir;
    CheckOptions options;
  };
  // The parser keeps references to these fields and fills them in later, so they must outlive this
  // call; the returned function shares their ownership.
  auto values = std::make_shared<Values>();
  CLI::App* cmd = cli.add_subcommand(
      "check",
      "Check that the site of the instance in DIR matches its database: every article's pages,\n"
      "no orphan pages, full sub-pages, no left temporary files, the search index, the\n"
      "database's integrity. One line per problem; exit status 0 only when clean.");
  cmd->add_option("DIR", values->dir, "folder of the instance")->required();
  cmd->add_flag("--repair", values->options.repair,
                "write the missing pages, remove orphan pages and left temporary files, "
                "reindex the search rows that differ, then check again");
  return [cmd, values]() -> int {
    // The subcommand was not given: -1 differs from the statuses 0, 1 and 2 of a check.
    if (!*cmd) return -1;
    return check_site(values->dir, values->options, std::cout, std::cerr);
  };
}

}  // namespace orvo::app
