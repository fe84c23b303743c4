/*
 * Expands one template the way a request to the administration page would, but without an HTTP
 * server. The request, response and session live in memory, while the database and the event log
 * are those of the instance. The expansion returns the page text and leaves its failures in the
 * response body, which decides the exit code.
 */
#include "app/render.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "app/instance.h"
#include "front/context.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "template/expand.h"

namespace orvo::app {

int render(const std::filesystem::path& dir, const std::filesystem::path& template_file,
           const RenderOptions& options, std::ostream& out, std::ostream& err) {
  const InstancePaths paths(dir);
  std::ifstream in(template_file, std::ios::binary);
  if (!in) {
    err << "orvopro: cannot read " << template_file.string() << "\n";
    return 1;
  }
  std::stringstream content;
  content << in.rdbuf();
  std::string templ = content.str();

  host::FieldRequest request(
      {}, {}, {{"SERVER_NAME", options.server_name}, {"PATH_INFO", "/admin/news/NewsSave.asp"}});
  host::LocalServer server(paths.page_folder, paths.site_root);
  host::MemoryResponse response;
  host::MemorySession session;
  store::FileEventLog log(paths.events);
  SystemClock clock;
  // The context is given the addresses of the locals above, so they must be declared before it and
  // outlive it.
  front::Context ctx({&server, &session, &request, &response, &log, &clock});
  ctx.database = store::Database::open(paths.db);

  const std::string page = tmpl::crtemplet(ctx, templ,
                                           {options.page, options.next_page, options.ascend_page,
                                            options.override_chain, options.chain});
  // The page is printed even when there were failures, so stdout can hold text although the exit
  // code is 1.
  out << page;
  if (!response.body().empty()) {
    err << response.body() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace orvo::app
