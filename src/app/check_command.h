// The `check` subcommand of the program: its options, and its run.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace orvo::app {

// Adds `check DIR [--repair]` to `cli`; returns what runs it (its exit status).
std::function<int()> add_check_command(CLI::App& cli);

}  // namespace orvo::app
