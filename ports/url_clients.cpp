// read, write, dir? and load of urls: each url goes to the client of its
// scheme, and every scheme no other client claims (dns:// is answered
// before read gets here) to the web client.
#include "ports/url_clients.h"
#include <strings.h>
#include <string>
#include "core/series.h"
#include "ports/port.h"

namespace {

bool has_scheme(std::string_view url, std::string_view scheme) {
  return url.size() >= scheme.size() && strncasecmp(url.data(), scheme.data(), scheme.size()) == 0;
}

}  // namespace

bool url_read(const Value* url, Value* out, bool binary, bool lines, int64_t) {
  std::string_view text = value_bytes(url);
  ReadMode mode{binary, lines && !binary};
  bool ok = false;
  if (has_scheme(text, "ftp://")) ok = ftp_read(text, mode, out);
  else if (has_scheme(text, "pop://")) ok = pop_read(text, out);
  else if (has_scheme(text, "imap://")) ok = imap_read(text, out);
  else if (Series* body = web_get(text)) {
    deliver_series(out, body, mode.lines, mode.binary);
    ok = true;
  }
  if (!ok) set_none(out);
  return true;
}

bool url_write(const Value* url, const Value* data, Value* out, bool append, bool) {
  std::string_view text = value_bytes(url);
  std::string scratch;
  if (has_scheme(text, "ftp://") && ftp_write(text, port_write_bytes(data, scratch), append)) *out = *url;
  else set_none(out);
  return true;
}

bool url_is_dir(const Value* url) { return ftp_is_dir(value_bytes(url)); }

// load takes what read gives, when that is text.
bool fetch_url_text(const Value* url, std::string& out) {
  Value got;
  url_read(url, &got, false, false, -1);
  if (got.type != T_STRING) return false;
  out.assign(value_bytes(&got));
  return true;
}
