// The tables of the media library: every picture the site holds for article
// bodies, and which articles use which.
//
//   Media     one row per picture. `Path` is the original's file below the
//             site root ("UploadFiles/remote/up_....jpg"), `FileName` its last
//             part (unique: how an address in a body finds the row). `Widths`
//             lists the smaller copies beside it ("320,640"), each named
//             `derived_name` (store/media.h). `Width`, `Height` and `Bytes` are
//             the original's as stored, `Format` its MIME type; `Origin` is
//             "upload" or "remote" (a localised remote image, fetched from
//             `SourceUrl`). `Alt` is the text for readers who cannot see it.
//   MediaUse  one row per picture and article whose body loads it, written in
//             the transaction that stores the body.
#pragma once

#include "store/database.h"

namespace orvo::store {

// Makes the tables and their indexes that are missing; leaves the rest.
void create_media_tables(Database& db);

}  // namespace orvo::store
