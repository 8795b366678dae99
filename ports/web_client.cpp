// The web client: one GET of an http or https url through libcurl, every
// redirect followed, the body returned whatever the status. Certificates
// are checked against the system's store; QX_EXTRA_CA_FILE may name one more
// file of trusted authorities (test servers use it), but nothing turns
// checking off.
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <cstdlib>
#include <string>
#include "ports/transfer.h"
#include "ports/url_clients.h"

namespace {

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
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  return X509_STORE_load_file(store, file) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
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
bool request_url(std::string_view text, std::string& out) {
  if (text.size() > kMaxUrl) return false;
  CURLU* u = curl_url();
  if (!u) return false;
  std::string escaped = escape_url(text);
  bool ok = curl_url_set(u, CURLUPART_URL, escaped.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  if (ok) ok = curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  if (ok) ok = curl_strequal(scheme, "http") || curl_strequal(scheme, "https");
  curl_free(scheme);
  char* url = nullptr;
  if (ok) {
    curl_url_set(u, CURLUPART_USER, nullptr, 0);
    curl_url_set(u, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(u, CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(u, CURLUPART_FRAGMENT, nullptr, 0);
    ok = curl_url_get(u, CURLUPART_URL, &url, 0) == CURLUE_OK;
  }
  if (ok) out = url;
  curl_free(url);
  curl_url_cleanup(u);
  return ok;
}

}  // namespace

Series* web_get(std::string_view url_text) {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  std::string url;
  if (!ready || !request_url(url_text, url)) return nullptr;
  CURL* curl = curl_easy_init();
  if (!curl) return nullptr;
  TransferBuffer body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kReceiveTimeoutS);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_extra_authorities);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK || body.size() == 0) return nullptr;
  return body.data;
}
