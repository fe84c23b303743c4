// Special-topic pages: a topic's stored template expanded (its "ztnews"
// lists show the topic's articles) and written into the folder of its
// special-topic category.
#pragma once

#include <string>
#include <vector>

#include "publish/desk.h"

namespace orvo::topics {

// The special-topic category of the topics at work: folder and page extension.
struct TopicFolder {
  std::string path;  // SpecialtyPath, relative to the site root
  std::string ext;   // FileExt
};
TopicFolder topic_folder(publish::Desk& desk, const std::string& specialty_id);

// Whether `folder` and the stored file names of the topics `ids` are all
// plain names (site/plain_name.h). Topics without a row are left to the caller.
bool selected_names_plain(publish::Desk& desk, const TopicFolder& folder,
                          const std::vector<std::string>& ids);

// Rewrites the page of topic `topic_id` from its stored row; its lists show
// that topic, whatever the work names. Nothing for "" or "0". A topic
// without a row, or whose folder, file name or extension is not a plain
// name, refuses the work (`Output::refuse`).
void createspecialty(publish::Desk& desk, const std::string& topic_id);

// A topic's page as its form was submitted: its template and file name.
struct SubmittedTopic {
  std::string templet, file_name;
};
// Writes that page with `topic` as the topic argument ("" counts as 1).
// Names that are not plain are reported and nothing is written.
void soucreatespecialty(publish::Desk& desk, const TopicFolder& folder, const std::string& topic,
                        const SubmittedTopic& submitted);

// Rewrites the pages of the topics `ids` of `folder`, writing one progress
// line per topic. A name that is not plain refuses the whole rewrite before
// any page is written.
void rsoucreatespecialty(publish::Desk& desk, const TopicFolder& folder,
                         const std::vector<std::string>& ids);

}  // namespace orvo::topics
