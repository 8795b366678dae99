// How the FTP, POP3 and IMAP4 clients split urls: credentials up to the
// last at-sign, decoded; bracketed IPv6 hosts; leading port digits; and
// the urls they refuse.
#include <gtest/gtest.h>
#include "ports/client_url.h"

namespace {

TEST(ClientUrl, Splits) {
  struct {
    const char* url;
    const char *scheme, *user, *pass, *host, *path;
    int port;
    bool credentials;
  } cases[] = {
      {"ftp://h/a/b.txt", "ftp", "", "", "h", "/a/b.txt", 0, false},
      {"FTP://h:2121", "ftp", "", "", "h", "", 2121, false},
      {"pop://u:p@h:110/", "pop", "u", "p", "h", "/", 110, true},
      {"pop://u@h", "pop", "u", "", "h", "", 0, true},
      {"imap://:p@h", "imap", "", "p", "h", "", 0, true},
      // the last at-sign ends the user part, the first colon splits it
      {"ftp://a@b:c:d@h/x", "ftp", "a@b", "c:d", "h", "/x", 0, true},
      // user, password and path are decoded, the host is not
      {"ftp://bob%40example.com:p%3Aw%40d@h%41/a%20b%zz", "ftp", "bob@example.com", "p:w@d", "h%41", "/a b%zz", 0,
       true},
      {"imap://u:p@[::1]:993/INBOX", "imap", "u", "p", "::1", "/INBOX", 993, true},
      {"ftp://h:21x/", "ftp", "", "", "h", "/", 21, false},
      {"ftp://h:/", "ftp", "", "", "h", "/", 0, false},
  };
  for (const auto& c : cases) {
    ClientUrl u;
    ASSERT_TRUE(parse_client_url(c.url, u)) << c.url;
    EXPECT_EQ(u.scheme, c.scheme) << c.url;
    EXPECT_EQ(u.user, c.user) << c.url;
    EXPECT_EQ(u.pass, c.pass) << c.url;
    EXPECT_EQ(u.host, c.host) << c.url;
    EXPECT_EQ(u.path, c.path) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
    EXPECT_EQ(u.has_credentials, c.credentials) << c.url;
  }
}

TEST(ClientUrl, Refuses) {
  for (const char* url : {"ftp:/h/x", "://h/x", "abcdefghijklmnop://h/", "ftp://", "ftp:///x", "ftp://u:p@/x",
                          "ftp://[::1/x", "ftp://:21/"}) {
    ClientUrl u;
    EXPECT_FALSE(parse_client_url(url, u)) << url;
  }
}

}  // namespace
