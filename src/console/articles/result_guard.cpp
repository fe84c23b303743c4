#include "console/articles/result_guard.h"

#include "base/escape.h"
#include "base/text.h"
#include "console/articles/editor_guard.h"
#include "store/articles.h"

namespace orvo::console {

namespace {

// What a console form asked the run for; `did` "" for a run of another caller.
struct Asked {
  std::string did;
  bool add = false;
  std::string token;
};

Asked asked_of(const host::SiteRequest& request) {
  const host::Request& r = *request.fields;
  Asked asked;
  if (request.session_id.empty()) return asked;
  const std::string result = r.value("result");
  asked.token = r.value("FormToken");
  if (!asked.token.empty() && (result == "ADD" || result == "Modify")) {
    asked.add = result == "ADD";
    asked.did = asked.add ? "added" : "changed";
    return asked;
  }
  if (r.value("From") != "console" || result != "exe") return asked;
  const std::string exe = r.value("exe");
  asked.did = exe == "del"          ? "deleted"
              : exe == "move"       ? "moved"
              : exe == "auditing"   ? "approved"
              : exe == "deauditing" ? "withdrawn"
                                    : "";
  return asked;
}

std::string session_user(const host::SiteRequest& request) {
  const auto user = request.session->find("UserName");
  return user == request.session->end() ? std::string() : user->second;
}

host::SiteAnswer see_other(std::string location) {
  host::SiteAnswer answer;
  answer.status = 303;
  answer.location = std::move(location);
  return answer;
}

}  // namespace

std::optional<host::SiteAnswer> ResultGuard::before_run(const host::SiteRequest& request) {
  const Asked asked = asked_of(request);
  if (!asked.add) return std::nullopt;
  try {
    Frame frame(*setup_, request);
    const long long newest = store::articles::newest_id(frame.db()).field(0).integer();
    std::lock_guard lock(mutex_);
    adds_[{request.session_id, asked.token}] = newest;
  } catch (const std::exception&) {
    // The page reports what is wrong with the database; this run lands where it always did.
  }
  return std::nullopt;
}

std::optional<host::SiteAnswer> ResultGuard::after_run(const host::SiteRequest& request,
                                                       const std::string* page) {
  const Asked asked = asked_of(request);
  if (asked.did.empty()) return std::nullopt;
  std::optional<long long> newest_before;
  if (asked.add) {
    std::lock_guard lock(mutex_);
    const auto found = adds_.find({request.session_id, asked.token});
    if (found == adds_.end()) return std::nullopt;
    newest_before = found->second;
    adds_.erase(found);
  }
  // Only a success seen whole moves on; a refusal keeps the page it has.
  if (!page || engine_box(*page).kind != EngineBox::Kind::kSucceeded) return std::nullopt;
  const host::Request& r = *request.fields;
  std::string location = std::string(kDonePath) + "?did=" + asked.did;
  try {
    if (asked.add) {
      // The newest of this user's with this title since the run began, as the editor guard finds
      // it.
      Frame frame(*setup_, request);
      const std::string id = store::articles::newest_id_since(
                                 frame.db(), static_cast<std::int64_t>(*newest_before),
                                 session_user(request), std::string(text::trim(r.value("Title"))))
                                 .field(0)
                                 .text();
      if (id.empty()) return std::nullopt;
      location += "&NewsID=" + id;
    } else if (asked.did == "changed") {
      location += "&NewsID=" + text::encode_url_component(r.value("NewsID"));
    } else {
      for (int i = 1; i <= r.count("DelID"); ++i)
        location += "&NewsID=" + text::encode_url_component(r.item("DelID", i));
      if (!r.value("CategoryID").empty())
        location += "&CategoryID=" + text::encode_url_component(r.value("CategoryID"));
    }
  } catch (const std::exception&) {
    return std::nullopt;  // the engine's own page goes out
  }
  return see_other(std::move(location));
}

}  // namespace orvo::console
