// The subcommands `backup DIR TARGET` and `restore TARGET DIR [--database URL]`
// of the program, each run by its CLI11 callback; a failure is printed as
// "orvopro: ..." and ends the program with status 1.
#pragma once

#include <CLI/CLI.hpp>

namespace orvo::app {

void add_backup_commands(CLI::App& cli);

}  // namespace orvo::app
