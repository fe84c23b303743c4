// The `orvopro` program: makes instances, manages users and serves a site.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/backup_command.h"
#include "app/check_command.h"
#include "app/import_command.h"
#include "app/instance.h"
#include "app/render.h"
#include "app/serve.h"
#include "app/serve_metrics.h"

// Declares the subcommands with their options bound to local variables, lets the parse fill these,
// then runs the branch of the chosen subcommand. The exit status is 0 after init and user, that of
// serve, the check or render when one of them ran, and 1 when an exception ends the work.
int main(int argc, char** argv) {
  using namespace orvo::app;
  CLI::App cli{"orvopro: the news publishing engine"};
  // Exactly one subcommand per call; none at all is a parse error.
  cli.require_subcommand(1);

  // Shared by init, user, serve and render. That works because a single call runs just one of
  // them.
  std::string dir;
  InitOptions init;
  // A plain string for the parser to fill; it is moved into the optional of InitOptions only when
  // it is not empty.
  std::string admin_password;
  auto* init_cmd =
      cli.add_subcommand("init", "Make a new instance (database, site tree, admin user) in DIR");
  init_cmd->add_option("DIR", dir, "folder of the new instance")->required();
  init_cmd->add_option("--admin-password", admin_password,
                       "password of the user admin (default: a random one)");
  init_cmd->add_flag("--demo", init.demo, "add a small demo site");
  init_cmd->add_option("--database", init.database,
                       "a postgresql://USER@HOST:PORT/DATABASE address of an existing database "
                       "to make the site's tables in, instead of a SQLite file in DIR/data (a "
                       "password left out comes from PGPASSWORD or ~/.pgpass)");
  init_cmd
      ->add_option("--address", init.address,
                   "HOST:PORT under which browsers reach the site, written into its settings "
                   "and the demo's links")
      ->capture_default_str();

  std::string user_name;
  // Plain strings cannot tell an option that was left out from one given as empty, so the option
  // objects are kept below and asked after the parse.
  std::string password, purview, system_set, categories;
  auto* user_cmd = cli.add_subcommand("user", "Add a user to the instance in DIR, or change one");
  user_cmd->add_option("DIR", dir, "folder of the instance")->required();
  user_cmd->add_option("NAME", user_name, "login name")->required();
  auto* password_opt =
      user_cmd->add_option("--password", password, "password (stored as an Argon2id hash)");
  auto* purview_opt =
      user_cmd->add_option("--purview", purview, "user class: Admin, IUser or another");
  auto* system_set_opt =
      user_cmd->add_option("--systemset", system_set, "permission keys, e.g. news|add,news|del");
  auto* categories_opt =
      user_cmd->add_option("--categories", categories, "for IUser: category IDs, e.g. 3,17");

  // The options below write straight into this object, and capture_default_str shows the values it
  // holds now as defaults in the help text. Defaults therefore have to be in place before the
  // options are declared.
  ServeOptions serve_options;
  auto* serve_cmd = cli.add_subcommand("serve", "Serve the instance in DIR over HTTP");
  serve_cmd->add_option("DIR", dir, "folder of the instance")->required();
  serve_cmd->add_option("--host", serve_options.host, "address to listen on")
      ->capture_default_str();
  serve_cmd->add_option("--port", serve_options.port, "port to listen on")->capture_default_str();
  serve_cmd->add_option("--server-name", serve_options.server_name,
                        "host name of the site when a request's Host header is unusable");
  serve_cmd->add_option(
      "--keyword-search-url", serve_options.keyword_search_url,
      "keyword search address of article pages (default: http://HOST/search.asp?keyword=)");
  serve_cmd
      ->add_option("--fetch-allow", serve_options.fetch_allow,
                   "address range (CIDR) that remote images may be fetched from although not "
                   "public, e.g. 10.1.0.0/16; repeatable")
      ->allow_extra_args(false);  // one range each, so a following DIR stays DIR
  serve_cmd->add_flag("--behind-https", serve_options.behind_https,
                      "browsers reach the site over HTTPS (a proxy in front ends it): session "
                      "cookies are marked Secure");
  serve_cmd
      ->add_option("--trusted-proxy", serve_options.trusted_proxies,
                   "address of a proxy whose X-Forwarded-Proto and X-Forwarded-For headers "
                   "are believed (repeatable)")
      ->allow_extra_args(false);

  // PositiveNumber refuses 0 and negative counts while parsing, so serve does not start with them.
  // No default is captured here, as the help text describes it in words.
  serve_cmd
      ->add_option("--jobs", serve_options.jobs,
                   "threads that a regeneration run writes article and review pages on "
                   "(default: one per core)")
      ->check(CLI::PositiveNumber);
  serve_cmd->add_option("--admin-origin", serve_options.admin_origin,
                        "serve the console only at this origin (e.g. http://admin.example:8080), "
                        "so that scripts of public pages are of another origin; needs "
                        "--server-name");
  serve_cmd->add_flag("--shared-state", serve_options.shared_state,
                      "several servers share this database and site folder: keep sessions, the "
                      "login brake and form tokens in the database, and split regeneration runs "
                      "among the servers (always on with a PostgreSQL database)");
  serve_cmd
      ->add_option("--io-threads", serve_options.io_threads,
                   "threads that move the bytes of every connection (default: one per core the "
                   "process may run on, at most 8)")
      ->check(CLI::PositiveNumber);
  serve_cmd
      ->add_option("--publisher-threads", serve_options.publisher_threads,
                   "threads that write, in the background, the pages that changes made stale")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  serve_cmd
      ->add_option("--connections-per-address", serve_options.connections_per_address,
                   "connections one client address may hold open at once; beyond, 503")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  serve_cmd->add_flag("--no-access-log", serve_options.no_access_log,
                      "write no line per request on stderr");
  serve_cmd->add_flag("--no-shared-work", serve_options.no_shared_work,
                      "with shared state: neither hand parts of a regeneration run to the other "
                      "servers nor take theirs");

  // Adds further options to the same subcommand and the same object, so it has to run before the
  // parse.
  add_metrics_options(*serve_cmd, serve_options);

  std::string template_file;
  RenderOptions render_options;
  auto* render_cmd = cli.add_subcommand(
      "render",
      "Expand TEMPLATE_FILE with the articles of the instance in DIR and print the page text.\n"
      "Loop blocks such as [qx:loop qx:categoryid=3,qx:newscount=10]...[/qx:loop] become lists;\n"
      "failures go to stderr as the administration page would show them.");
  render_cmd->add_option("DIR", dir, "folder of the instance")->required();
  // A missing template is reported as a usage error during the parse. render still checks that it
  // can open the file, since one that exists may not be readable.
  render_cmd->add_option("TEMPLATE_FILE", template_file, "the template to expand")
      ->required()
      ->check(CLI::ExistingFile);
  render_cmd
      ->add_option("--page", render_options.page,
                   "page number: -1 topic page, 0 category index page, n sub-page n")
      ->capture_default_str();
  render_cmd->add_option("--next", render_options.next_page, "text for [qx:nextpage]");
  render_cmd->add_option("--ascend", render_options.ascend_page, "text for [qx:ascendpage]");
  render_cmd->add_option("--override", render_options.override_chain,
                         "category chain every list uses instead");
  render_cmd->add_option("--chain", render_options.chain, "category chain of the page, e.g. 3,17");
  render_cmd
      ->add_option("--server-name", render_options.server_name, "host name in article addresses")
      ->capture_default_str();

  add_import_command(cli);
  // Gives back a function to call after the parse. Its result is negative when there is no status
  // to exit with, and control then goes on to the next branch.
  const auto run_check = add_check_command(cli);

  add_backup_commands(cli);
  // On a usage error or a request for help this macro prints the message and returns from main
  // with CLI11's exit code. It has to follow the last option declaration, and the bound variables
  // hold the user's values only after it.
  CLI11_PARSE(cli, argc, argv);
  try {
    // A subcommand converts to true when it was given on the command line.
    if (*init_cmd) {
      // An empty password counts as absent, so --admin-password "" also leads to a random one.
      if (!admin_password.empty()) init.admin_password = admin_password;
      const InitResult result = create_instance(dir, init);
      const InstancePaths paths(dir);
      std::cout << "Made an instance in " << paths.root.string()
                << (init.demo ? " with the demo site" : "") << ".\n";
      // Problems with the demo pages are only reported: the instance exists by now, so the status
      // stays 0.
      if (!result.demo_errors.empty())
        std::cerr << "orvopro: writing the demo pages: " << result.demo_errors << "\n";
      // Only a generated password is printed. One given by the caller is known already and is not
      // repeated on the terminal.
      if (result.password_generated)
        std::cout << "Log in as admin with the password " << result.admin_password
                  << " (shown only now; change it with orvopro user).\n";
      return 0;
    }
    if (*user_cmd) {
      UserOptions options;
      // Tests whether the option was given, not whether its value is empty. So --categories ""
      // passes on an empty value, while leaving the option out keeps the optional unset and the
      // user's stored value as it is.
      if (*password_opt) options.password = password;
      if (*purview_opt) options.purview = purview;
      if (*system_set_opt) options.system_set = system_set;
      if (*categories_opt) options.categories = categories;
      const bool added = set_user(dir, user_name, options);
      std::cout << (added ? "Added user " : "Changed user ") << user_name << ".\n";
      return 0;
    }
    if (*serve_cmd) return serve(dir, serve_options);
    if (const int status = run_check(); status >= 0) return status;
    // The page goes to stdout and the failures to stderr, so the page can be redirected to a file
    // by itself.
    if (*render_cmd) return render(dir, template_file, render_options, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // Errors thrown by any of the branches end here as one line on stderr.
    std::cerr << "orvopro: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
