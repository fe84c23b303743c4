// `OrvoPronewssave`: the administration page's component. The host creates
// one per request of NewsSave.asp, calls `I_init` once, then `OnEndPage`.
//
// `I_init` opens the site database named by the connection include, reads
// the settings, writes the page head, checks the session against
// `UserManage` and hands over to the action dispatch. Everything the
// administrator sees is written to the response during the call; failures
// appear there as error lines, never as exceptions out of `I_init`.
#pragma once

#include <string>

#include "front/context.h"

namespace orvo::engine {

using front::Context;
using host::ObjectContext;

class OrvoPronewssave {
 public:
  explicit OrvoPronewssave(const ObjectContext& objects);

  void I_init();
  // Makes the files the request wrote durable before it answers.
  void OnEndPage();

  const Context& context() const { return ctx_; }

 private:
  void start_up();
  // A PostgreSQL address as it stands, a file path mapped like any virtual path.
  std::string database_address();
  void write_page_head();
  void check_session();

  Context ctx_;
};

// The database path of a connection include's text: what follows `QXData="`
// up to the next double quote. Throws when the key or the closing quote is missing.
std::string database_path_of(std::string_view include_text,
                             std::source_location where = std::source_location::current());

}  // namespace orvo::engine
