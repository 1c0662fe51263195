/*
 * Sends mail over SMTP with libcurl, one curl handle per session. The TSmtpSession constructor
 * sets everything that stays the same between letters, such as the address, TLS, login and time
 * limits. Each Send then adds the sender, the recipients and the text, and libcurl reuses the
 * handle's connection where it can. While a transfer runs, ReadMessage feeds the text out and
 * CollectRefusal notes the server's last refusal. Send turns a failure into an ESmtpError that
 * says whether a retry may help and whether the server was heard at all.
 */
#include "MailSmtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "MailMessage.h"
#include "SysUtils.h"

namespace {

constexpr int kDefaultPort = 25;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStalledSeconds = 60;  // a transfer that moves nothing this long is given up

CURL* Handle(void* curl) { return static_cast<CURL*>(curl); }

void InitCurlOnce() {
  // The static is initialised once even when several threads start sessions. A failure is
  // remembered too, so each later session raises the same error.
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) throw Exception(std::string("DialogKit: libcurl: ") + curl_easy_strerror(code));
}

// Keeps the last refusal (a 4xx or 5xx line) the server sent. Only what
// comes in is looked at: what goes out carries the login.
int CollectRefusal(CURL*, curl_infotype type, char* data, size_t size, void* refusal) {
  if (type == CURLINFO_HEADER_IN && size > 0 && (data[0] == '4' || data[0] == '5'))
    *static_cast<std::string*>(refusal) = TrimRight(std::string_view(data, size));
  return 0;
}

struct TReadState {
  const std::string* Text;
  size_t Offset;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* state) {
  auto* read = static_cast<TReadState*>(state);
  // At the end of the text n is 0, which tells libcurl that the message is complete.
  const size_t n = std::min(size * count, read->Text->size() - read->Offset);
  std::memcpy(buffer, read->Text->data() + read->Offset, n);
  read->Offset += n;
  return n;
}

struct TSlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Timeouts include a transfer given up after kStalledSeconds, so these codes alone do not prove
// that the server was never reached. Send looks at the reply code as well.
bool IsConnectionFailure(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return true;
    default:
      return false;
  }
}

bool IsIPv4(std::string_view host) {
  int parts = 0;
  // The loop runs up to and including host.size(), so a trailing dot as in "1.2.3." yields an
  // empty last part and is refused.
  for (size_t start = 0; start <= host.size(); ++parts) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    int value = 0;
    if (!TryStrToInt(host.substr(start, end - start), value) || value < 0 || value > 255 ||
        end - start > 3 || end == start)
      return false;
    start = end + 1;
  }
  return parts == 4;
}

// Only the brackets and the characters between them are tested, which keeps "/", "@" and the like
// out of the URL. The shortest form is "[::]", four characters.
bool IsIPv6Literal(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
  });
}

}  // namespace

TSmtpTls SmtpTlsOf(int port) {
  if (port == 465) return TSmtpTls::Implicit;
  if (port == 587) return TSmtpTls::Required;
  return TSmtpTls::IfOffered;
}

bool IsHostName(std::string_view host) {
  // Digits and dots alone are an IPv4 address or nothing.
  if (host.find_first_not_of("0123456789.") == std::string_view::npos) return IsIPv4(host);
  // A name passes when it could stand as the domain of a mail address.
  return IsIPv6Literal(host) || IsEMailAddress("postmaster@" + std::string(host));
}

TSmtpSession::TSmtpSession(const TSmtpServer& server) {
  InitCurlOnce();
  FCurl = curl_easy_init();
  if (!FCurl) throw Exception("DialogKit: libcurl could not start a session");
  CURL* curl = Handle(FCurl);
  const int port = server.Port == 0 ? kDefaultPort : server.Port;
  const TSmtpTls tls = SmtpTlsOf(port);
  const std::string url =
      (tls == TSmtpTls::Implicit ? "smtps://" : "smtp://") + server.Host + ":" + IntToStr(port);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // CURLUSESSL_TRY goes on in plain text when the server offers no STARTTLS; CURLUSESSL_ALL fails
  // instead.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, tls == TSmtpTls::IfOffered ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  if (server.NeedAuth) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.Password.c_str());
    if (server.CramMD5) curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=CRAM-MD5");
  }
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
  // For an SMTP address this makes libcurl send a message rather than issue a bare command.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadMessage);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);  // feeds CollectRefusal, prints nothing
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &CollectRefusal);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &FRefusal);
}

TSmtpSession::~TSmtpSession() { curl_easy_cleanup(Handle(FCurl)); }

void TSmtpSession::Send(const std::string& from, const std::vector<std::string>& recipients,
                        const std::string& message) {
  CURL* curl = Handle(FCurl);
  std::unique_ptr<curl_slist, TSlistFree> rcpt;
  for (const std::string& address : recipients) {
    curl_slist* list = curl_slist_append(rcpt.get(), ("<" + address + ">").c_str());
    if (!list) throw Exception("DialogKit: out of memory");
    // Appending to a list returns the same head, so the old pointer is released first; reset alone
    // would free the list it is about to keep. When the append fails, rcpt still owns the earlier
    // entries.
    rcpt.release();
    rcpt.reset(list);
  }
  TReadState read{&message, 0};
  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(curl, CURLOPT_READDATA, &read);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  FRefusal.clear();
  const CURLcode code = curl_easy_perform(curl);
  // The buffer and the recipient list are locals that libcurl does not copy, so the handle must
  // not keep pointers to them after this call.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
  if (code == CURLE_OK) return;

  long reply = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  std::string text = *errorText ? errorText : curl_easy_strerror(code);
  if (!FRefusal.empty()) text += "; the server answered: " + FRefusal;
  // A reply of 421 is transient and 535 is not, whatever the curl code says. A connection lost
  // after a 250 is transient but not unreachable, because unreachable needs a reply code of 0.
  const bool transient = reply / 100 == 4 || (reply / 100 != 5 && IsConnectionFailure(code));
  throw ESmtpError(std::move(text), transient, reply == 0 && IsConnectionFailure(code));
}
