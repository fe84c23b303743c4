/*
 * Declares two subcommands on the given CLI11 program and ties each to the function that does the
 * work. Parsing fills one shared argument record, then the callback of the chosen subcommand reads
 * it, runs the backup or restore and prints one line about the manifest it got back. Exceptions
 * are turned into an exit status at this boundary.
 */
#include "app/backup_command.h"

#include <iostream>
#include <memory>

#include "app/backup.h"
#include "app/restore.h"

namespace orvo::app {

namespace {

struct BackupArguments {
  std::string dir, target;
  RestoreOptions restore;
};

// CLI11 ends the program with a RuntimeError's status and prints nothing of its own.
template <typename Body>
void reporting(Body body) {
  // The new exception is thrown from the handler, so it leaves this function and reaches CLI11
  // instead of being caught here again.
  try {
    body();
  } catch (const std::exception& e) {
    std::cerr << "orvopro: " << e.what() << "\n";
    throw CLI::RuntimeError(1);
  }
}

// The bytes are the sizes of the members before compression, so the archive itself is usually
// smaller. Folders and the manifest's own text are not counted.
void summary(const char* done, const std::string& where, const Manifest& manifest) {
  std::uint64_t bytes = 0;
  for (const auto& [path, file] : manifest.files) bytes += file.size;
  std::cout << done << " " << where << ": " << manifest.files.size() << " files, " << bytes
            << " bytes, " << manifest.engine << " database, made by orvopro " << manifest.version
            << " at " << manifest.time << ".\n";
}

}  // namespace

void add_backup_commands(CLI::App& cli) {
  // The callbacks run during parsing, after this function has returned. Each holds a shared_ptr
  // copy, which keeps the strings alive that the options write into.
  auto args = std::make_shared<BackupArguments>();
  auto* backup = cli.add_subcommand(
      "backup",
      "Write one archive (tar.gz with a manifest of sizes and SHA-256 sums) of the instance in "
      "DIR to TARGET, while the server keeps running on it");
  backup->add_option("DIR", args->dir, "folder of the instance")->required();
  backup->add_option("TARGET", args->target, "the archive to write")->required();
  backup->callback([args] {
    // The work is an argument of summary, so it is complete before the first word is printed; a
    // failure leaves standard output empty.
    reporting([&] { summary("Wrote", args->target, backup_instance(args->dir, args->target)); });
  });

  auto* restore = cli.add_subcommand(
      "restore", "Make a new instance in DIR (missing or empty) from the archive TARGET");
  // Positional arguments are filled in the order of declaration, so here the archive comes before
  // the folder, the reverse of backup.
  restore->add_option("TARGET", args->target, "the archive that orvopro backup wrote")
      ->required()
      ->check(CLI::ExistingFile);
  restore->add_option("DIR", args->dir, "folder of the new instance")->required();
  restore->add_option("--database", args->restore.database,
                      "for a PostgreSQL backup: the postgresql:// address of the empty database "
                      "to restore into (a password left out comes from PGPASSWORD or ~/.pgpass)");
  restore->callback([args] {
    reporting([&] {
      summary("Restored into", args->dir, restore_instance(args->target, args->dir, args->restore));
    });
  });
}

}  // namespace orvo::app
