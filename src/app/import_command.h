// The `import` subcommand of `orvopro`: its options and its run.
#pragma once

#include <CLI/CLI.hpp>

namespace orvo::app {

// Adds `import DIR --wxr FILE [--uploads DIR]` and `import DIR --rss URL-or-FILE`;
// the command runs as the command line is parsed.
void add_import_command(CLI::App& cli);

}  // namespace orvo::app
