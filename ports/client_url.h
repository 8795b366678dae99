// Urls as the FTP, POP3 and IMAP4 clients read them: scheme, user and
// password, host, port and path, with percent escapes decoded in the user,
// the password and the path.
#pragma once
#include <string>
#include <string_view>

struct ClientUrl {
  std::string scheme;  // lower case
  std::string user, pass;
  std::string host;    // an IPv6 literal without its brackets
  std::string path;    // from the "/" after the authority
  int port = 0;        // 0 when the url names none
  bool has_credentials = false;  // the authority held a user part
};

// False for a url without "://" after a scheme of 1 to 15 characters, with
// an unclosed "[", or without a host.
bool parse_client_url(std::string_view url, ClientUrl& out);
