// What the pages show of the unsaved editor texts (store/autosave.h): the
// editor's script settings, and the home's list of the user's kept texts.
#pragma once

#include "console/frame/frame.h"

namespace orvo::console {

// For the editor's script: the user (whose texts the browser keeps apart),
// the session time-out in seconds (the last save comes a little before it)
// and the seconds between saves.
View autosave_settings(Frame& frame);

// The logged-in user's kept texts, newest first: title (a word for none),
// what it is, when it was kept, the address of its editor.
View unsaved_texts(Frame& frame);

}  // namespace orvo::console
