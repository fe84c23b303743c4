// The in-memory response and session for tests: they record everything the
// component wrote, flushed and redirected, and serve session values from a map.
// Requests are `FieldRequest`s and paths map with `LocalServer`, as in the
// real host.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/web_host.h"

namespace orvo::host {

class MemoryResponse final : public Response {
 public:
  void write(std::string_view text) override { body_ += text; }
  void flush() override { flushes_.push_back(body_.size()); }
  void redirect(std::string_view location,
                std::source_location where = std::source_location::current()) override;

  // Everything written, whether flushed or not.
  const std::string& body() const { return body_; }
  // The body length at each flush, in order.
  const std::vector<size_t>& flushes() const { return flushes_; }
  const std::optional<std::string>& redirected_to() const { return redirect_; }

 private:
  std::string body_;
  std::vector<size_t> flushes_;
  std::optional<std::string> redirect_;
};

class MemorySession final : public Session {
 public:
  explicit MemorySession(std::map<std::string, std::string> values = {})
      : values_(std::move(values)) {}

  std::string value(std::string_view name) const override;
  void set_timeout(long minutes) override { timeout_ = minutes; }

  long timeout() const { return timeout_; }

 private:
  std::map<std::string, std::string> values_;
  long timeout_ = 20;
};

}  // namespace orvo::host
