// The web client: one GET of an http or https url through libcurl, every
// redirect followed, the body returned whatever the status. Certificates
// are checked against the system's store; QX_EXTRA_CA_FILE may name one more
// file of trusted authorities (test servers use it), but nothing turns
// checking off.
//
// libcurl and the OpenSSL under it are opened at the first request, not
// linked: with the thirty libraries they bring they were most of the time
// every script took to start, web or not. The headers still give every type.
#include <curl/curl.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <cstdlib>
#include <string>
#include "platform/shared_library.h"
#include "ports/transfer.h"
#include "ports/url_clients.h"

namespace {

struct CurlApi {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_url) url;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_get) url_get;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_free) free;
  decltype(&curl_strequal) strequal;
  decltype(&SSL_CTX_get_cert_store) ssl_cert_store;
  decltype(&X509_STORE_load_file) store_load_file;
};

#define KELVO_TEXT(x) #x
#define KELVO_SONAME(lib, major) "lib" lib ".so." KELVO_TEXT(major)

bool open_curl(CurlApi& a) {
  void* curl = open_shared_library("libcurl.so.4");
  void* ssl = open_shared_library(KELVO_SONAME("ssl", OPENSSL_VERSION_MAJOR));
  void* crypto = open_shared_library(KELVO_SONAME("crypto", OPENSSL_VERSION_MAJOR));
  bool ok = find_export(curl, "curl_global_init", &a.global_init) &&
            find_export(curl, "curl_easy_init", &a.easy_init) &&
            find_export(curl, "curl_easy_setopt", &a.easy_setopt) &&
            find_export(curl, "curl_easy_perform", &a.easy_perform) &&
            find_export(curl, "curl_easy_cleanup", &a.easy_cleanup) &&
            find_export(curl, "curl_url", &a.url) &&
            find_export(curl, "curl_url_set", &a.url_set) &&
            find_export(curl, "curl_url_get", &a.url_get) &&
            find_export(curl, "curl_url_cleanup", &a.url_cleanup) &&
            find_export(curl, "curl_free", &a.free) &&
            find_export(curl, "curl_strequal", &a.strequal) &&
            find_export(ssl, "SSL_CTX_get_cert_store", &a.ssl_cert_store) &&
            find_export(crypto, "X509_STORE_load_file", &a.store_load_file);
  return ok && a.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

// The library, opened once; null when it cannot be, and then every request
// fails as one that found no server would.
const CurlApi* curl_api() {
  static CurlApi api;
  static const bool ready = open_curl(api);
  return ready ? &api : nullptr;
}

constexpr const char* kAgent = "KELVO2-clone/1.0";
constexpr long kConnectTimeoutMs = 15000;
// No byte for this long ends the request, as a receive time-out does.
constexpr long kReceiveTimeoutS = 15;
// Urls are at most this long, and redirects stop after this many.
constexpr size_t kMaxUrl = 2048;
constexpr long kMaxRedirects = 10;

size_t collect_body(char* data, size_t size, size_t count, void* buffer) {
  size_t n = size * count;
  // A short count tells curl to stop the transfer.
  return static_cast<TransferBuffer*>(buffer)->append(data, n) ? n : 0;
}

// Adds the authorities of QX_EXTRA_CA_FILE to the store curl has already
// filled from the system's.
CURLcode add_extra_authorities(CURL*, void* ssl_ctx, void*) {
  const char* file = std::getenv("QX_EXTRA_CA_FILE");
  if (!file || !*file) return CURLE_OK;
  const CurlApi* c = curl_api();
  X509_STORE* store = c->ssl_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  return c->store_load_file(store, file) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Bytes a request line may not carry as they are (spaces, controls,
// anything outside ASCII) are sent percent-encoded, as their UTF-8 bytes.
std::string escape_url(std::string_view url) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7f) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

// The url curl is given: only http and https, without the user part (a
// request carries the host, the port, the path and the query, nothing
// else).
bool request_url(const CurlApi* c, std::string_view text, std::string& out) {
  if (text.size() > kMaxUrl) return false;
  CURLU* u = c->url();
  if (!u) return false;
  std::string escaped = escape_url(text);
  bool ok = c->url_set(u, CURLUPART_URL, escaped.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  if (ok) ok = c->url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  if (ok) ok = c->strequal(scheme, "http") || c->strequal(scheme, "https");
  c->free(scheme);
  char* url = nullptr;
  if (ok) {
    c->url_set(u, CURLUPART_USER, nullptr, 0);
    c->url_set(u, CURLUPART_PASSWORD, nullptr, 0);
    c->url_set(u, CURLUPART_OPTIONS, nullptr, 0);
    c->url_set(u, CURLUPART_FRAGMENT, nullptr, 0);
    ok = c->url_get(u, CURLUPART_URL, &url, 0) == CURLUE_OK;
  }
  if (ok) out = url;
  c->free(url);
  c->url_cleanup(u);
  return ok;
}

}  // namespace

Series* web_get(std::string_view url_text) {
  const CurlApi* c = curl_api();
  std::string url;
  if (!c || !request_url(c, url_text, url)) return nullptr;
  CURL* curl = c->easy_init();
  if (!curl) return nullptr;
  TransferBuffer body;
  c->easy_setopt(curl, CURLOPT_URL, url.c_str());
  c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  c->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  c->easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
  c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  c->easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  c->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  c->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kReceiveTimeoutS);
  c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  c->easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_extra_authorities);
  c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  c->easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode result = c->easy_perform(curl);
  c->easy_cleanup(curl);
  if (result != CURLE_OK || body.size() == 0) return nullptr;
  return body.data;
}
