// One connection to an SMTP server through libcurl, over which letters go
// one after another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "System.h"

// How a port is secured: 465 is SMTP over TLS from the first byte; 587 (the
// submission port) must switch to TLS with STARTTLS; any other port switches
// when the server offers it. Certificates are always verified.
enum class TSmtpTls { Implicit, Required, IfOffered };
TSmtpTls SmtpTlsOf(int port);

// A host name, an IPv4 address or an IPv6 address in brackets: nothing that
// could change what the connection address means.
bool IsHostName(std::string_view host);

struct TSmtpServer {
  std::string Host;
  int Port = 0;  // 0: the standard port 25
  bool NeedAuth = false;
  std::string User;
  std::string Password;  // never shown, never logged
  bool CramMD5 = false;  // authenticate only by CRAM-MD5, so the password never travels
};

// A letter the server did not take. The text carries libcurl's reason and
// the server's refusal (never what was sent, so never the login); Transient tells whether trying again later may help (the server
// was unreachable or answered 4xx) or not (5xx, a refused login, a bad
// certificate).
class ESmtpError : public Exception {
  ZK_CLASS(ESmtpError, Exception)

 public:
  ESmtpError(std::string message, bool transient, bool unreachable = false)
      : Exception(std::move(message)), Transient(transient), Unreachable(unreachable) {}
  bool Transient;
  // No connection could be made: the server was never heard (no such host,
  // nothing listening, no greeting), as opposed to a server that answered.
  bool Unreachable;
};

class TSmtpSession {
 public:
  explicit TSmtpSession(const TSmtpServer& server);
  ~TSmtpSession();  // says goodbye to the server
  TSmtpSession(const TSmtpSession&) = delete;
  TSmtpSession& operator=(const TSmtpSession&) = delete;

  // Sends the message text to the recipients; the first letter connects.
  // Raises ESmtpError when the server does not take it.
  void Send(const std::string& from, const std::vector<std::string>& recipients,
            const std::string& message);

 private:
  void* FCurl;  // CURL*
  std::string FRefusal;  // the server's last 4xx or 5xx line
};
