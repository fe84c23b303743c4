/*
 * Expands one template file against an instance and prints the page. It opens the instance's
 * database and event log, sets up a desk as the administration page would use, and lets the
 * template engine work on it. Failures are gathered apart from the page and decide the status.
 */
#include "app/render.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "app/instance.h"
#include "publish/desk.h"
#include "site/site_paths.h"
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

  // The log, clock, database and failures are declared before the desk, which is given their
  // addresses or references, so they outlive it.
  store::FileEventLog log(paths.events);
  SystemClock clock;
  store::Lease db = store::Database::open(paths.db);
  publish::GatheredOutput failures;
  publish::DeskSetup setup;
  setup.site = {options.server_name,
                site::site_root_url(options.server_name, "/admin/news/NewsSave.asp"),
                paths.site_root};
  setup.clock = &clock;
  setup.services.event_log = &log;
  publish::Desk desk(std::move(setup), &db, failures);

  const std::string page = tmpl::crtemplet(desk, templ,
                                           {options.page, options.next_page, options.ascend_page,
                                            options.override_chain, options.chain});
  // The page is printed even when there were failures; those only add text on stderr and turn the
  // status to 1.
  out << page;
  if (!failures.text().empty()) {
    err << failures.text() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace orvo::app
