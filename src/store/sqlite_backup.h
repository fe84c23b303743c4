// A consistent copy of a SQLite database that others keep writing to, made
// with SQLite's online backup interface.
//
// The copy goes a few pages at a time, with a short pause between the steps,
// so the live server's writers never wait long for it. A write that lands
// between two steps restarts the copy from the first page (SQLite notices it);
// after a few restarts the remaining copy is done in one step, which holds
// the source's read lock only for the time that step takes.
#pragma once

#include <filesystem>
#include <string>

namespace orvo::store {

// Copies the database `from` (which must exist) into the new file `to` (made;
// an existing one is replaced). Throws with SQLite's message, naming the file,
// when either cannot be opened or a step fails.
void copy_sqlite_online(const std::filesystem::path& from, const std::filesystem::path& to);

// "ok", or the problems that SQLite's integrity check finds in the file.
std::string sqlite_integrity(const std::filesystem::path& file);

}  // namespace orvo::store
