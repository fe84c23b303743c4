/*
 * Keeps a table that maps each item of a source to what it became here. Every query is bound to
 * the source given at construction, so equal keys from two sources do not meet.
 */
#include "app/import_ledger.h"

namespace orvo::app::import {

Ledger::Ledger(store::Database& db, std::string source) : db_(db), source_(std::move(source)) {
  db_.execute(
      "CREATE TABLE IF NOT EXISTS ImportedItems (Source TEXT NOT NULL, Guid TEXT NOT NULL, "
      "LocalID TEXT NOT NULL, PRIMARY KEY (Source, Guid))");
}

std::optional<std::string> Ledger::find(const std::string& key) const {
  store::Cursor row =
      db_.query("SELECT LocalID FROM ImportedItems WHERE Source = ? AND Guid = ?", {source_, key});
  if (row.eof()) return std::nullopt;
  return row.field("LocalID").text();
}

// A plain INSERT: a key already present breaks the primary key, so look it up with find first.
void Ledger::remember(const std::string& key, const std::string& local_id) {
  db_.execute("INSERT INTO ImportedItems (Source, Guid, LocalID) VALUES (?, ?, ?)",
              {source_, key, local_id});
}

}  // namespace orvo::app::import
