// The answer to a GET or HEAD of one static file of the site, as the HTTP
// host's I/O threads send it: without waiting, and without copying the
// file's bytes (a kept file's are shared with the cache, a large file's are
// pieces of its open handle, for sendfile).
//
//   304  when If-None-Match (or else If-Modified-Since) finds the browser's
//        copy current: the validators, Cache-Control and Vary, no body
//   206  for a GET whose Range holds (If-Range, when sent, still names the
//        file): one range with Content-Range, several as
//        multipart/byteranges; always cut from the file's own bytes
//   416  for a Range that lies wholly beyond the end: Content-Range "*/SIZE"
//   200  the whole file, gzip or br when the file is text the cache keeps,
//        the request accepts it and it comes out smaller
//
// The ETag is etag_of the file's stamp. Last-Modified is left out, and
// If-Modified-Since ignored, for a file changed within the second that is
// still running (a later change in it would carry the same date). A HEAD
// gets the GET's answer, body included, for the server to drop; Range is
// defined for GET alone, so a HEAD's is ignored.
#pragma once

#include <chrono>

#include "host/http_message.h"
#include "host/static_files.h"

namespace orvo::host {

// `request.path`: the decoded URL path that `file` was opened for (it
// decides Cache-Control). `now`: the wall-clock time since the epoch.
HttpAnswer static_answer(const HttpRequest& request, const StaticFile& file,
                         std::chrono::nanoseconds now);
// At the system clock's time.
HttpAnswer static_answer(const HttpRequest& request, const StaticFile& file);

}  // namespace orvo::host
