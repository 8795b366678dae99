// Splitting urls for the socket clients.
#include "ports/client_url.h"
#include <cctype>
#include "codec/base_encoding.h"

namespace {

constexpr size_t kMaxScheme = 15, kMaxCredential = 255, kMaxPath = 2047;

}  // namespace

// Resetting out first means a failed parse never leaves fields from an earlier url behind.
bool parse_client_url(std::string_view url, ClientUrl& out) {
  out = ClientUrl();
  size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0 || sep > kMaxScheme) return false;
  for (char c : url.substr(0, sep)) out.scheme += (char)std::tolower((unsigned char)c);
  std::string_view rest = url.substr(sep + 3);
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  // Decoding is capped at the first kMaxPath raw characters of the path.
  if (slash != std::string_view::npos) out.path = decode_percent(rest.substr(slash, kMaxPath));

  // The last "@" ends the user part, so a password may hold "@"; the first ":" splits user from
  // password, so a password may also hold ":".
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userpart = authority.substr(0, at);
    size_t colon = userpart.find(':');
    out.user = decode_percent(userpart.substr(0, colon)).substr(0, kMaxCredential);
    if (colon != std::string_view::npos) out.pass = decode_percent(userpart.substr(colon + 1)).substr(0, kMaxCredential);
    out.has_credentials = true;
    authority = authority.substr(at + 1);
  }

  std::string_view after;
  // A bracketed host is read up to "]", so the colons of an IPv6 literal are not taken for a port
  // separator.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    out.host = std::string(authority.substr(1, close - 1));
    after = authority.substr(close + 1);
  } else {
    size_t colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) after = authority.substr(colon);
  }
  // Digits are read until the first non-digit, so ":80x" gives port 80 and a bare ":" gives 0.
  if (!after.empty() && after[0] == ':') {
    long n = 0;
    for (char c : after.substr(1)) {
      if (c < '0' || c > '9' || n > 65535) break;
      n = n * 10 + (c - '0');
    }
    out.port = (int)n;
  }
  return !out.host.empty();
}
