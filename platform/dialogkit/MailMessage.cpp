/*
 * Builds the full text of a letter in memory and supplies the address and header checks that go
 * with it. ComposeLetter writes the headers, then the body and each attachment as base64 parts
 * between boundary lines. Header texts pass through CheckNoControls before they are encoded, while
 * addresses are inserted unchanged and need IsEMailAddress beforehand. The only state kept between
 * calls is the random generator behind boundaries and message ids.
 */
#include "MailMessage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "SysUtils.h"

namespace {

const char* const kCrLf = "\r\n";

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// strchr also finds the terminating zero of the set, so a zero character has to be ruled out
// first.
bool IsOneOf(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

// The characters an unquoted local part may hold (RFC 5321 atext).
bool IsAtext(char c) { return IsAsciiAlnum(c) || IsOneOf("!#$%&'*+/=?^_`{|}~-", c); }

// Dot-separated runs of `allowed` characters, none of them empty.
template <class Pred>
bool IsDotString(std::string_view s, Pred allowed) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      // Reading one character ahead stays in range because the last character is known not to be a
      // dot.
      if (s[i + 1] == '.') return false;
    } else if (!allowed(s[i])) {
      return false;
    }
  }
  return true;
}

bool IsDomain(std::string_view domain) {
  if (domain.size() > 253 || !IsDotString(domain, [](char c) { return IsAsciiAlnum(c) || c == '-'; }))
    return false;
  for (size_t start = 0; start < domain.size();) {
    size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    const std::string_view label = domain.substr(start, end - start);
    // IsDotString has already refused empty labels, so front and back have a character to read.
    if (label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    start = end + 1;
  }
  return true;
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    // Missing bytes are filled with zero bits and shown as "=". The single byte "A" gives v =
    // 0x410000 and n = 1, so two letters are written and then padding: "QQ==".
    for (size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k)
      out += k <= n ? kBase64Alphabet[(v >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

bool IsPrintableAscii(std::string_view s) {
  for (char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void CheckNoControls(std::string_view what, std::string_view text) {
  if (!IsHeaderText(text))
    throw Exception("DialogKit.EncodeHeaderText: the " + std::string(what) +
                    " holds a line break or a control character");
}

// Byte length of the UTF-8 sequence that starts with `lead`.
size_t Utf8SequenceLength(unsigned char lead) {
  // A stray continuation byte counts as a sequence of one, so malformed text still moves forward.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Encoded-words of at most 75 characters each, one per line: 45 bytes give
// 60 base64 characters, and no character is cut between two words.
std::string EncodedWords(std::string_view text) {
  constexpr size_t kMaxBytes = 45;
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    // Takes whole characters while they fit. Of 23 two-byte letters, 22 fill 44 bytes and the last
    // one starts a new word. A sequence has at most 4 bytes, so each word takes at least one. If
    // the text ends inside a sequence, end passes its size, substr clips the piece and the outer
    // loop stops.
    while (end < text.size()) {
      const size_t next = end + Utf8SequenceLength(static_cast<unsigned char>(text[end]));
      if (next - start > kMaxBytes) break;
      end = next;
    }
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(text.substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

std::string QuotedDisplayName(std::string_view name) {
  if (!IsPrintableAscii(name)) return EncodedWords(name);
  std::string out = "\"";
  for (char c : name) {
    // Inside a quoted string these two characters would end it or escape the next one, so each
    // gets a backslash.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string FormatAddress(std::string_view what, std::string_view name, const std::string& address) {
  // A tab passes this check but is not printable ASCII, so a name with a tab goes out as
  // encoded-words.
  CheckNoControls(what, name);
  return name.empty() ? "<" + address + ">" : QuotedDisplayName(name) + " <" + address + ">";
}

// "Mon, 01 Jan 2024 12:00:00 +0300", with English names whatever the locale.
std::string FormatMailDate(std::time_t date) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  localtime_r(&date, &local);
  // Minutes east of UTC: 19800 seconds become 330 and print as +0530. The sign is printed
  // separately, so hours and minutes are taken from the absolute value.
  const long offset = local.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

std::string RandomHex(size_t bytes) {
  // Seeded once per process; later calls continue the same sequence, so the boundary and the
  // message id of a letter come from different numbers.
  static std::mt19937_64 generator{std::random_device{}()};
  std::string out;
  for (size_t i = 0; i < bytes; ++i) out += IntToHex(generator() & 0xFF, 2);
  return out;
}

std::string ReadWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ContentTypeOf(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".zip", "application/zip"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".xlsm", "application/vnd.ms-excel.sheet.macroEnabled.12"},
      {".xls", "application/vnd.ms-excel"},
      {".pdf", "application/pdf"},
  };
  const std::string ext = ExtractFileExt(name);
  for (const auto& [extension, type] : kTypes)
    if (SameText(ext, extension)) return type;
  return "application/octet-stream";
}

// The filename parameter: quoted when the name is plain ASCII, else in the
// UTF-8 percent form of RFC 2231.
std::string FileNameParameter(const std::string& name) {
  CheckNoControls("attachment name", name);
  // A quote or backslash would need escaping in the quoted form, so such names take the percent
  // form too: a"b.pdf becomes a%22b.pdf.
  if (IsPrintableAscii(name) && name.find_first_of("\"\\") == std::string::npos)
    return "filename=\"" + name + "\"";
  std::string out = "filename*=UTF-8''";
  for (char c : name) {
    // The apostrophe, "*" and "%" are left out of the set because they have a role in the extended
    // parameter syntax itself.
    if (IsAsciiAlnum(c) || IsOneOf("!#$&+-.^_`|~", c))
      out += c;
    else
      out += "%" + IntToHex(static_cast<unsigned char>(c), 2);
  }
  return out;
}

void AppendAttachment(std::string& out, const std::string& boundary, const TMailAttachment& file) {
  out += "--" + boundary + kCrLf;
  out += "Content-Type: " + ContentTypeOf(file.Name) + kCrLf;
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "Content-Disposition: attachment;\r\n " + FileNameParameter(file.Name) + kCrLf;
  out += kCrLf;
  // The file is read into memory whole. Its base64 ends with a line break, and an empty file adds
  // nothing after the blank line, so the next boundary starts a line either way.
  out += Base64Lines(ReadWholeFile(file.FileName));
}

// Text in its canonical form: every line break CR LF.
std::string CrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += kCrLf;
      // CR LF is consumed as one break; a lone CR or a lone LF becomes a break of its own.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Without an "@", rfind returns npos, adding 1 wraps to 0 and the whole text is returned.
std::string DomainOf(const std::string& address) { return address.substr(address.rfind('@') + 1); }

}  // namespace

bool IsEMailAddress(std::string_view address) {
  // The last "@" divides the address. An earlier one lands in the local part, where IsAtext
  // refuses it.
  const size_t at = address.rfind('@');
  if (at == std::string_view::npos || address.size() > 254) return false;
  const std::string_view local = address.substr(0, at);
  return local.size() <= 64 && IsDotString(local, IsAtext) && IsDomain(address.substr(at + 1));
}

bool IsHeaderText(std::string_view text) {
  // Where char is signed, UTF-8 bytes above 0x7F are negative; the test for c >= 0 keeps them from
  // being taken for control characters.
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return (c >= 0 && c < 0x20 && c != '\t') || c == 0x7F; });
}

std::vector<std::string> SplitAddressList(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(",;", start);
    if (end == std::string_view::npos) end = list.size();
    std::string address = Trim(list.substr(start, end - start));
    if (!address.empty()) out.push_back(std::move(address));
    start = end + 1;
  }
  return out;
}

std::string Base64Lines(std::string_view bytes) {
  // A multiple of 3, so padding can appear only in the last line. With CR LF a full line takes 78
  // characters, which the reserve below counts on.
  constexpr size_t kLineBytes = 57;  // 76 characters of base64
  std::string out;
  out.reserve(bytes.size() / kLineBytes * 78 + 80);
  for (size_t i = 0; i < bytes.size(); i += kLineBytes) out += Base64(bytes.substr(i, kLineBytes)) + kCrLf;
  return out;
}

std::string EncodeHeaderText(std::string_view what, std::string_view text) {
  // Encoded-words fold, so they also keep an overlong text within the line
  // limit of 998 characters.
  constexpr size_t kMaxPlainText = 900;
  CheckNoControls(what, text);
  return IsPrintableAscii(text) && text.size() <= kMaxPlainText ? std::string(text) : EncodedWords(text);
}

std::string ComposeLetter(const TMailLetter& letter, std::time_t date) {
  // The underscore is not in the base64 alphabet, so no encoded body or attachment can contain
  // this boundary.
  const std::string boundary = "=_zk_" + RandomHex(16);
  std::string out;
  out += "Date: " + FormatMailDate(date) + kCrLf;
  out += "From: " + FormatAddress("sender name", letter.FromName, letter.From) + kCrLf;
  out += "To: <" + letter.To + ">" + kCrLf;
  if (!letter.Cc.empty()) {
    std::string cc;
    // Each further address starts a folded line, which keeps a long copy list from growing into
    // one overlong line.
    for (const std::string& address : letter.Cc) cc += (cc.empty() ? "<" : ",\r\n <") + address + ">";
    out += "Cc: " + cc + kCrLf;
  }
  out += "Subject: " + EncodeHeaderText("subject", letter.Subject) + kCrLf;
  out += "Message-ID: <" + RandomHex(12) + "@" + DomainOf(letter.From) + ">" + kCrLf;
  if (!letter.Organization.empty())
    out += "Organization: " + EncodeHeaderText("firm name", letter.Organization) + kCrLf;
  if (!letter.Mailer.empty()) out += "X-Mailer: " + EncodeHeaderText("mailer name", letter.Mailer) + kCrLf;
  out += "MIME-Version: 1.0\r\n";
  // The boundary holds "=", which MIME permits in a parameter only inside quotes.
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrLf;
  out += kCrLf;
  out += "--" + boundary + kCrLf;
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += kCrLf;
  // Line breaks are normalised before encoding, since mail servers on the way cannot adjust them
  // inside base64.
  out += Base64Lines(CrLfLines(letter.Body));
  for (const TMailAttachment& file : letter.Attachments) AppendAttachment(out, boundary, file);
  out += "--" + boundary + "--" + kCrLf;
  return out;
}
