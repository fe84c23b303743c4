#include "console/frame/guard_chain.h"

namespace orvo::console {

std::optional<host::SiteAnswer> GuardChain::before_run(const host::SiteRequest& request) {
  for (size_t i = 0; i < guards_.size(); ++i) {
    auto answer = guards_[i]->before_run(request);
    if (!answer) continue;
    // The run does not happen: the guards that let it through settle what they began.
    for (size_t j = 0; j < i; ++j) guards_[j]->after_run(request, nullptr);
    return answer;
  }
  return std::nullopt;
}

std::optional<host::SiteAnswer> GuardChain::after_run(const host::SiteRequest& request,
                                                      const std::string* page) {
  std::optional<host::SiteAnswer> first;
  // Every guard settles its run, also after an earlier one answered.
  for (const auto& guard : guards_) {
    auto answer = guard->after_run(request, page);
    if (answer && !first) first = std::move(answer);
  }
  return first;
}

}  // namespace orvo::console
