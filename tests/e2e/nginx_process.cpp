/*
 * Writes an nginx configuration into the test's folder, starts nginx on it and waits for the port.
 * The configuration is written while the child's arguments are being built, so the folder and the
 * file exist before the process starts.
 */
#include "e2e/nginx_process.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

namespace orvo::testing {

namespace {

namespace fs = std::filesystem;

fs::path write_conf(const fs::path& dir, const std::string& servers) {
  fs::create_directories(dir);
  const fs::path conf = dir / "nginx.conf";
  std::ofstream out(conf);
  // Run as root, its worker would be nobody, who may not read or write the test's folders.
  out << (::geteuid() == 0 ? "user root;\n" : "") << "worker_processes 1;\n"
      << "pid " << (dir / "nginx.pid").string() << ";\ndaemon off;\n"
      << "events { worker_connections 64; }\nhttp {\n"
      << "  include /etc/nginx/mime.types;\n"
      << "  access_log " << (dir / "access.log").string() << ";\n";
  // Without these lines nginx would use its compiled-in folders, which an ordinary user may not be
  // able to write.
  for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    out << "  " << kind << "_temp_path " << (dir / kind).string() << ";\n";
  out << servers << "}\n";
  // The stream is flushed and closed on return, before nginx can read the file.
  return conf;
}

}  // namespace

// The -e option covers errors raised before the configuration is read.
NginxProcess::NginxProcess(const fs::path& nginx, const fs::path& dir, const std::string& servers,
                           int port)
    : port_(port),
      child_({nginx.string(), "-p", dir.string(), "-c", write_conf(dir, servers).string(), "-e",
              (dir / "error.log").string()},
             dir / "stderr.log") {
  if (!bench::wait_for_port(port_, std::chrono::seconds(20)))
    throw std::runtime_error("nginx does not listen; see " + dir.string());
}

}  // namespace orvo::testing
