/*
 * Checks how a letter is put together for SMTP: which addresses, host names and header texts are
 * accepted, how the port decides on TLS, how texts are encoded and folded, and how the whole is
 * composed. The letter tests write their attachments to a temporary folder and search the composed
 * text for the expected parts. They build some of those parts with Base64Lines, which has its own
 * test against fixed values.
 */
#include "MailMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MailSmtp.h"
#include "SysUtils.h"

namespace {

// The lines between CR LFs, with what follows the last one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The search resumes two characters on, past the CR LF. The rest is always added, so "a\r\n"
  // yields "a" and an empty string, and callers count one line more than they see.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// --- addresses -------------------------------------------------------------------------

TEST(MailAddressTest, OrdinaryAddressesOnly) {
  // A host without a dot is accepted, which lets mail go to a local server.
  const char* const good[] = {"client@example.com", "first.last+reports@mail.example.ru",
                              "o'neil@example.co.uk", "info@localhost", "a_b-c@x-y.example.org"};
  for (const char* address : good) EXPECT_TRUE(IsEMailAddress(address)) << address;

  // One bare ASCII address is required: display names, lists and non-ASCII letters are refused. So
  // are line breaks, because the address is written into a header and a CR LF there would begin
  // another header.
  const char* const bad[] = {"",
                             "client",
                             "@example.com",
                             "client@",
                             "client@@example.com",
                             "a b@example.com",
                             "a..b@example.com",
                             ".a@example.com",
                             "a.@example.com",
                             "a@-example.com",
                             "a@example-.com",
                             "a@example..com",
                             "Иванов@пример.рф",
                             "ООО Ромашка",
                             "Name <a@example.com>",
                             "a@example.com,b@example.com",
                             "a@example.com\r\nBcc: spy@example.com",
                             "a@example.com\n"};
  for (const char* address : bad) EXPECT_FALSE(IsEMailAddress(address)) << address;

  // Both sides of the limit are tried: 64 characters before the at sign pass and 65 fail.
  EXPECT_TRUE(IsEMailAddress(std::string(64, 'a') + "@example.com"));
  EXPECT_FALSE(IsEMailAddress(std::string(65, 'a') + "@example.com")) << "local part over 64";
  EXPECT_FALSE(IsEMailAddress("a@" + std::string(64, 'b') + ".com")) << "label over 63";
}

TEST(MailAddressTest, ListsSplitAtCommasAndSemicolons) {
  // Blanks around an address are trimmed and empty entries dropped, so ",," and a closing
  // semicolon add nothing.
  EXPECT_EQ(SplitAddressList(" boss@example.com; copy@example.com ,, audit@example.com;"),
            (std::vector<std::string>{"boss@example.com", "copy@example.com", "audit@example.com"}));
  EXPECT_TRUE(SplitAddressList("  ").empty());
}

TEST(MailAddressTest, HostNames) {
  for (const char* host : {"smtp.example.com", "localhost", "127.0.0.1", "[::1]", "[2001:db8::25]"})
    EXPECT_TRUE(IsHostName(host)) << host;
  for (const char* host : {"", "smtp.example.com/path", "user@smtp.example.com", "smtp example",
                           "256.1.1.1", "[::1", "smtp.example.com:25", "smtp.example.com\r\n"})
    EXPECT_FALSE(IsHostName(host)) << host;
}

TEST(MailAddressTest, PortsChooseHowTheConnectionIsSecured) {
  // Port 465 speaks TLS from the first byte and 587 must switch to it before going on; other ports
  // use it when the server offers it.
  EXPECT_EQ(SmtpTlsOf(465), TSmtpTls::Implicit);
  EXPECT_EQ(SmtpTlsOf(587), TSmtpTls::Required);
  for (int port : {0, 25, 2525}) EXPECT_EQ(SmtpTlsOf(port), TSmtpTls::IfOffered) << port;
}

// --- encodings -------------------------------------------------------------------------

TEST(MailEncodingTest, Base64InLinesOf76) {
  // Empty input gives no line at all, not a lone CR LF.
  EXPECT_EQ(Base64Lines(""), "");
  EXPECT_EQ(Base64Lines("f"), "Zg==\r\n");
  EXPECT_EQ(Base64Lines("fo"), "Zm8=\r\n");
  EXPECT_EQ(Base64Lines("foobar"), "Zm9vYmFy\r\n");
  // The length is passed explicitly because the literal starts with a zero byte, which would
  // otherwise end the string at once.
  EXPECT_EQ(Base64Lines(std::string("\0\xff", 2)), "AP8=\r\n");
  // 57 bytes are 19 groups of three and give 19 * 4 = 76 characters, exactly one full line plus
  // its CR LF. The 58th byte below moves to a second line as "eA==".
  EXPECT_EQ(Base64Lines(std::string(57, 'x')).size(), 76u + 2);
  const std::vector<std::string> lines = Lines(Base64Lines(std::string(58, 'x')));
  ASSERT_EQ(lines.size(), 3u);  // two lines and what follows the last CR LF
  EXPECT_EQ(lines[0].size(), 76u);
  EXPECT_EQ(lines[1], "eA==");
}

TEST(MailEncodingTest, HeaderTextsAreEncodedWordsWhenNotAscii) {
  EXPECT_EQ(EncodeHeaderText("subject", "Reports for May"), "Reports for May");
  EXPECT_EQ(EncodeHeaderText("subject", "Отчёт"), "=?UTF-8?B?0J7RgtGH0ZHRgg==?=");
  EXPECT_EQ(EncodeHeaderText("subject", ""), "");
  for (const std::string& line : Lines(EncodeHeaderText("subject", std::string(2000, 'x'))))
    EXPECT_LE(line.size(), 76u) << "an overlong ASCII text is folded too";

  // A long text is folded into words of at most 75 characters, each a whole
  // number of characters (every word decodes on its own).
  std::string subject;
  // Each round adds 18 characters or 33 bytes, 660 bytes in all. A word of 75 characters has 63
  // left for Base64, which carries at most 45 bytes, so at least 15 words are needed.
  for (int i = 0; i < 20; ++i) subject += "Отчёт по оборотам ";
  const std::string encoded = EncodeHeaderText("subject", subject);
  const std::vector<std::string> lines = Lines(encoded);
  ASSERT_GT(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The leading blank belongs to the folding and not to the word, which is why lines may reach
    // 76 characters and words only 75.
    const std::string word = i == 0 ? lines[i] : lines[i].substr(1);
    EXPECT_EQ(lines[i][0], i == 0 ? '=' : ' ') << "continuation lines start with a blank";
    EXPECT_LE(word.size(), 75u);
    EXPECT_TRUE(word.starts_with("=?UTF-8?B?") && word.ends_with("?=")) << word;
  }
}

TEST(MailEncodingTest, LineBreaksNeverReachAHeader) {
  // A CR or LF alone is refused just like the pair, and so are other control characters; the tab
  // is allowed. Encoding throws instead of dropping the character.
  for (const char* text : {"Отчёт\r\nBcc: spy@example.com", "a\nb", "a\rb", "a\x01", "a\x7f"}) {
    EXPECT_FALSE(IsHeaderText(text)) << text;
    EXPECT_THROW(EncodeHeaderText("subject", text), Exception) << text;
  }
  EXPECT_TRUE(IsHeaderText("Отчёт\tза май"));
}

// --- the letter ------------------------------------------------------------------------

class MailLetterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs at the same time out of each other's folder.
    FFolder = std::filesystem::temp_directory_path() /
              ("zk_mail_letter_" + std::to_string(::getpid()));
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (FFolder / name).string();
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is handed on. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path FFolder;
};

TEST_F(MailLetterTest, HeadersBodyAndAttachments) {
  TMailLetter letter;
  letter.From = "reports@centre.example.com";
  letter.FromName = "Петров П.П.";
  letter.Organization = "ООО \"Топливный центр\"";
  letter.Mailer = "ZK Reports";
  letter.To = "client@example.com";
  letter.Cc = {"boss@centre.example.com", "audit@centre.example.com"};
  letter.Subject = "Отчёты";
  letter.Body = "Добрый день!";
  letter.Attachments = {{WriteFile("a.bin", "workbook"), "Обороты за май.xlsx"},
                        {WriteFile("b.bin", "zip"), "Reports.zip"}};
  const std::string text = ComposeLetter(letter, 0);

  const size_t headersEnd = text.find("\r\n\r\n");
  ASSERT_NE(headersEnd, std::string::npos);
  // The extra 2 keeps the CR LF of the last header, so a pattern ending in CR LF can match that
  // header as well.
  const std::string headers = text.substr(0, headersEnd + 2);
  EXPECT_NE(headers.find("\r\nTo: <client@example.com>\r\n"), std::string::npos) << headers;
  // The second address stands on a continuation line, whose leading blank marks it as part of the
  // same header.
  EXPECT_NE(headers.find("\r\nCc: <boss@centre.example.com>,\r\n <audit@centre.example.com>\r\n"),
            std::string::npos)
      << headers;
  EXPECT_NE(headers.find("\r\nFrom: =?UTF-8?B?"), std::string::npos) << headers;
  EXPECT_NE(headers.find(" <reports@centre.example.com>\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nSubject: =?UTF-8?B?0J7RgtGH0ZHRgtGL?=\r\n"), std::string::npos);
  EXPECT_NE(headers.find("\r\nX-Mailer: ZK Reports\r\n"), std::string::npos);
  const size_t messageId = headers.find("\r\nMessage-ID: <");
  ASSERT_NE(messageId, std::string::npos) << headers;
  // The search starts 2 characters on to skip the CR LF before the header and finds the one that
  // ends it. The 20 characters before that are the sender's domain with its at sign and closing
  // bracket.
  EXPECT_EQ(headers.substr(headers.find("\r\n", messageId + 2) - 20, 20), "@centre.example.com>");
  // Date comes first, so no CR LF stands before it and the patterns used above would not match.
  EXPECT_TRUE(headers.starts_with("Date: ")) << headers;

  // Plain ASCII names are quoted, others go in the RFC 2231 form.
  EXPECT_NE(text.find("filename=\"Reports.zip\""), std::string::npos);
  EXPECT_NE(text.find("filename*=UTF-8''%D0%9E%D0%B1%D0%BE%D1%80%D0%BE%D1%82%D1%8B%20%D0%B7%D0%B0%20"
                      "%D0%BC%D0%B0%D0%B9.xlsx"),
            std::string::npos);
  EXPECT_NE(text.find("Content-Type: application/zip\r\n"), std::string::npos);
  // The leading CR LF shows that the encoded content starts on a line of its own.
  EXPECT_NE(text.find("\r\n" + Base64Lines("workbook")), std::string::npos);
  EXPECT_NE(text.find("\r\n" + Base64Lines("Добрый день!")), std::string::npos);

  // 998 characters is the SMTP limit for a line without its CR LF.
  for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 998u);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
  }
}

TEST_F(MailLetterTest, TheBodyGoesWithCrLfLineBreaks) {
  TMailLetter letter;
  letter.From = "reports@example.com";
  letter.To = "client@example.com";
  // Each of the three kinds of break becomes one CR LF, and the pair already present is not
  // doubled.
  letter.Body = "один\nдва\rтри\r\nчетыре";
  EXPECT_NE(ComposeLetter(letter, 0).find("\r\n" + Base64Lines("один\r\nдва\r\nтри\r\nчетыре")),
            std::string::npos);
}

TEST_F(MailLetterTest, QuotesInAnAsciiNameAreEscaped) {
  TMailLetter letter;
  letter.From = "reports@example.com";
  letter.FromName = "Reports \"Desk\"";
  letter.To = "client@example.com";
  // An ASCII name stays readable in quotes, so the quotes inside it need a backslash or they would
  // end the name early.
  EXPECT_NE(ComposeLetter(letter, 0).find("From: \"Reports \\\"Desk\\\"\" <reports@example.com>\r\n"),
            std::string::npos);
}

TEST_F(MailLetterTest, AnAttachmentThatCannotBeReadIsAnError) {
  TMailLetter letter;
  letter.From = "reports@example.com";
  letter.To = "client@example.com";
  letter.Attachments = {{(FFolder / "missing.xlsx").string(), "missing.xlsx"}};
  // The whole letter fails, so it cannot go out with an attachment silently left off.
  EXPECT_THROW(ComposeLetter(letter, 0), EFOpenError);
}

}  // namespace
