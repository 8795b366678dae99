// open: splits a url, block or object spec into scheme, user, password,
// host, port number and path, and hands it to the opener of its scheme.
// Schemes nobody opens give a placeholder object rather than an error.
#include <cctype>
#include <cstring>
#include "core/series.h"
#include "core/symbols.h"
#include "eval/func.h"
#include "natives/native.h"
#include "ports/port.h"
#include "ports/port_natives.h"

namespace {

// Casts each byte through unsigned char because std::tolower is undefined for negative char
// values, which bytes above 127 become wherever char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (char)std::tolower((unsigned char)c);
  return out;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

// Reads the digits at the front and stops at the first non-digit, so "8080/x" gives 8080. Any text
// with no leading digit, and "0", give 0, which the spec treats as no port. The loop also stops
// once the value passes 1000000000, so the long long never overflows.
int leading_number(std::string_view s) {
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 1000000000) break;
  }
  return n > 0 ? (int)n : 0;
}

void split_url(std::string_view url, PortSpec& spec, bool& has_path) {
  std::string_view rest = url;
  size_t sep = url.find("://");
  if (sep != std::string_view::npos && sep <= 15) {
    spec.scheme = std::string(url.substr(0, sep));
    rest = url.substr(sep + 3);
  }
  // The path runs from the first slash, slash included, for up to 2047 bytes. When there is no
  // slash, has_path stays false and the path is left empty.
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  has_path = slash != std::string_view::npos;
  if (has_path) spec.path = std::string(rest.substr(slash, 2047));
  // Splits at the last '@', so the user part may itself hold an '@'. The user name ends at the
  // first colon in that part, and both the user and the password are cut to 120 bytes.
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userpart = authority.substr(0, at);
    authority = authority.substr(at + 1);
    size_t colon = userpart.find(':');
    spec.user = std::string(userpart.substr(0, colon).substr(0, 120));
    spec.has_user = true;
    if (colon != std::string_view::npos) {
      spec.pass = std::string(userpart.substr(colon + 1, 120));
      spec.has_pass = true;
    }
  }
  // An IPv6 address is written in brackets, since it holds colons itself.
  size_t close = authority.size() > 1 && authority[0] == '[' ? authority.find(']') : std::string_view::npos;
  // For "[::1]:8000" the host is "::1" and the authority left over is ":8000", which the port step
  // then reads.
  if (close != std::string_view::npos) {
    spec.host = std::string(authority.substr(1, close - 1).substr(0, 250));
    authority = authority.substr(close + 1);
  } else {
    // Without brackets, the host ends at the first colon and is cut to 250 bytes.
    spec.host = std::string(authority.substr(0, authority.find(':')).substr(0, 250));
  }
  size_t colon = authority.find(':');
  if (colon != std::string_view::npos) spec.port_id = leading_number(authority.substr(colon + 1));
}

// File values count as text for host, path and target, so a spec may name its target as %file or
// as "string".
bool is_text(const Value* v) { return v->type == T_STRING || v->type == T_FILE; }

// Scans the block one cell at a time for a word followed by its value. A later pair overrides an
// earlier one, and a pair whose value has the wrong type is ignored. Word names are lowered first.
// For example, [host "a" port-id 8080] sets the host to "a" and the port to 8080.
void read_block_spec(const Value* blk, PortSpec& spec, bool& target_given) {
  Value* cells = value_cells(blk);
  int32_t n = value_len(blk);
  for (int32_t i = 0; i + 1 < n; i++) {
    const Value* w = &cells[i];
    if (w->type != T_WORD && w->type != T_SET_WORD) continue;
    const Value* v = &cells[i + 1];
    std::string name = lower(symbol_text(w->word.sym));
    if (name == "scheme" && (v->type == T_WORD || v->type == T_LIT_WORD)) spec.scheme = symbol_text(v->word.sym);
    else if (name == "host" && is_text(v)) spec.host = std::string(value_bytes(v));
    else if (name == "port-id" && v->type == T_INTEGER && v->i > 0) spec.port_id = (int)v->i;
    else if (name == "user" && v->type == T_STRING) { spec.user = std::string(value_bytes(v)); spec.has_user = true; }
    else if (name == "pass" && v->type == T_STRING) { spec.pass = std::string(value_bytes(v)); spec.has_pass = true; }
    else if ((name == "path" || name == "target") && is_text(v)) {
      // Only target sets target_given, and that flag later makes a spec without a scheme default
      // to file.
      spec.path = std::string(value_bytes(v).substr(0, 2040));
      if (name == "target") target_given = true;
    }
  }
}

// Unlike block specs, object specs read no path field, take the host only as a string, and keep
// the target at full length.
void read_object_spec(Context* c, PortSpec& spec, bool& target_given) {
  auto field = [&](const char* name) { return context_get(c, intern_symbol(name)); };
  Value* v;
  if ((v = field("scheme")) && is_any_word(v->type)) spec.scheme = symbol_text(v->word.sym);
  if ((v = field("host")) && v->type == T_STRING) spec.host = std::string(value_bytes(v));
  if ((v = field("port-id")) && v->type == T_INTEGER && v->i > 0) spec.port_id = (int)v->i;
  if ((v = field("user")) && v->type == T_STRING) { spec.user = std::string(value_bytes(v)); spec.has_user = true; }
  if ((v = field("pass")) && v->type == T_STRING) { spec.pass = std::string(value_bytes(v)); spec.has_pass = true; }
  if ((v = field("target")) && is_text(v)) {
    spec.path = std::string(value_bytes(v));
    target_given = true;
  }
}

bool flag(const Value* a, int count, const char* name) { return refinement(a, count, name).on; }

}  // namespace

bool spec_file_name(const Value* src, std::string& name) {
  PortSpec spec;
  bool target_given = false;
  if (src->type == T_BLOCK) read_block_spec(src, spec, target_given);
  else if (src->type == T_OBJECT && src->ctx) read_object_spec(src->ctx, spec, target_given);
  else return false;
  // Applies the same scheme defaulting that n_open uses. [host "x"] implies tcp and gives false,
  // while [target %a.txt] gives true with the name "a.txt".
  if (spec.scheme.empty() && !target_given && (!spec.host.empty() || spec.port_id)) return false;
  if (!spec.scheme.empty() && lower(spec.scheme) != "file") return false;
  name = spec.path;
  return true;
}

Value* n_open(Value* r, Value* a, int count) {
  const Value* src = &a[0];
  OpenFlags f;
  f.binary = flag(a, count, "binary");
  f.direct = flag(a, count, "direct");
  f.seek = flag(a, count, "seek");
  f.is_new = flag(a, count, "new");
  f.read = flag(a, count, "read");
  f.write = flag(a, count, "write");
  f.lines = flag(a, count, "lines");

  if (src->type == T_FILE) {
    *r = open_file_port(value_bytes(src), f);
    return r;
  }

  PortSpec spec;
  // Stays true for blocks and objects, so their file opens always use spec.path.
  bool has_path = true;
  bool target_given = false;
  std::string url_text;
  switch (src->type) {
    case T_URL:
      url_text = std::string(value_bytes(src));
      // When open_sound_port declines the url, it is split and opened like any other url.
      if (starts_with_nocase(url_text, "sound://") && open_sound_port(src, r)) return r;
      split_url(url_text, spec, has_path);
      break;
    case T_BLOCK:
      read_block_spec(src, spec, target_given);
      // Mail specs that open_mail_port declines go on to the generic scheme handling.
      if ((lower(spec.scheme) == "smtp" || lower(spec.scheme) == "esmtp") && open_mail_port(src, r))
        return r;
      break;
    case T_OBJECT:
      read_object_spec(src->ctx, spec, target_given);
      break;
    default:
      *r = make_placeholder_port();
      return r;
  }
  // For a spec with no scheme, a target selects file. Otherwise a host or port selects tcp, so
  // "example.org:80" opens a tcp socket, and a spec with neither opens a file.
  if (spec.scheme.empty()) spec.scheme = target_given ? "file" : (!spec.host.empty() || spec.port_id) ? "tcp" : "file";

  std::string scheme = lower(spec.scheme);
  if (scheme == "file") {
    *r = open_file_port(src->type == T_URL && !has_path ? std::string_view(url_text) : std::string_view(spec.path), f);
    return r;
  }
  if (scheme == "console") {
    *r = open_console_port(f);
    return r;
  }
  // Schemes other than those handled above, and socket opens that fail, end in the placeholder
  // object.
  if ((scheme == "tcp" || scheme == "udp") && socket_open(spec, f, r)) return r;
  *r = make_placeholder_port();
  return r;
}
