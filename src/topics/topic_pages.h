// Special-topic pages: a topic's stored template expanded (its "ztnews"
// lists show the topic's articles) and written into the folder of its
// special-topic category.
#pragma once

#include <string>

#include "front/context.h"

namespace orvo::topics {

// The special-topic category a request manages: folder and page extension.
struct TopicFolder {
  std::string path;  // SpecialtyPath, relative to the site root
  std::string ext;   // FileExt
};
TopicFolder topic_folder(front::Context& ctx, const std::string& specialty_id);

// Whether `folder` and the stored file names of the topics selected in
// `DelID` are all plain names (site/plain_name.h). Topics without a row are
// left to the caller.
bool selected_names_plain(front::Context& ctx, const TopicFolder& folder);

// Rewrites the page of topic `topic_id` from its stored row; its lists show
// that topic, whatever the request names. Nothing for "" or "0". A topic
// without a row, or whose folder, file name or extension is not a plain
// name, shows the failure box and ends the request.
void createspecialty(front::Context& ctx, const std::string& topic_id);

// Writes the page of the topic in the request's form (`ReviewTemplet`,
// `FileName`) with `topic` as the topic argument ("" counts as 1).
// Names that are not plain are reported and nothing is written.
void soucreatespecialty(front::Context& ctx, const TopicFolder& folder, const std::string& topic);

// Rewrites the pages of the topics selected in `DelID`, flushing one
// progress line per topic. A name that is not plain refuses the whole rewrite
// with the failure box before any page is written.
void rsoucreatespecialty(front::Context& ctx);

}  // namespace orvo::topics
