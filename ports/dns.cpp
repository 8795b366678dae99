// read dns://name: the first address of a name as text, or this machine's
// host name for an empty name. No reverse lookup is made.
#include <cctype>
#include <string>
#include "core/series.h"
#include "natives/native.h"
#include "platform/net.h"
#include "ports/port_natives.h"

bool dns_read(const Value* url, Value* out) {
  std::string_view text = value_bytes(url);
  static constexpr std::string_view kPrefix = "dns://";
  if (text.size() < kPrefix.size()) return false;
  for (size_t i = 0; i < kPrefix.size(); i++)
    if (std::tolower((unsigned char)text[i]) != kPrefix[i]) return false;
  std::string name(text.substr(kPrefix.size()));
  std::string answer = name.empty() ? net_host_name() : net_lookup(name);
  if (answer.empty()) set_none(out);
  else *out = make_string(answer);
  return true;
}
