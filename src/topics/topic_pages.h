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

// Rewrites the page of topic `topic_id` from its stored row; nothing for "" or
// "0". A topic without a row shows the failure box and ends the request.
void createspecialty(front::Context& ctx, const std::string& topic_id);

// Writes the page of the topic in the request's form (`ReviewTemplet`,
// `FileName`) with `topic` as the topic argument ("" counts as 1).
void soucreatespecialty(front::Context& ctx, const TopicFolder& folder, const std::string& topic);

// Rewrites the pages of the topics selected in `DelID`, flushing one
// progress line per topic.
void rsoucreatespecialty(front::Context& ctx);

}  // namespace orvo::topics
