// The text of one e-mail letter: addresses, headers in UTF-8 (RFC 2047 and
// RFC 2231 where a text is not plain ASCII) and a MIME body whose
// attachments are base64-encoded.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// An ordinary Internet address "local@domain" in ASCII: what an SMTP server
// takes in MAIL FROM and RCPT TO without extensions. No display name, no
// blanks, no line breaks.
bool IsEMailAddress(std::string_view address);

// Addresses separated by "," or ";", blanks around them dropped, empty
// entries left out.
std::vector<std::string> SplitAddressList(std::string_view list);

// Base64 of the bytes in lines of 76 characters, each ended by CR LF.
std::string Base64Lines(std::string_view bytes);

// A text that may go into a header: no line break, no other control
// character (a tab is allowed).
bool IsHeaderText(std::string_view text);

// A header text as it may stand in a header: itself when it is printable
// ASCII of ordinary length, else UTF-8 encoded-words ("=?UTF-8?B?...?="), folded so that no
// line grows longer than the standard allows. Raises Exception naming `what`
// when the text holds a line break or another control character, so that no
// text can add a header of its own.
std::string EncodeHeaderText(std::string_view what, std::string_view text);

struct TMailAttachment {
  std::string FileName;  // the file on disk
  std::string Name;      // the name the recipient sees
};

struct TMailLetter {
  std::string From;          // address
  std::string FromName;      // display name, may be empty
  std::string Organization;  // may be empty
  std::string Mailer;        // the sending program, may be empty
  std::string To;
  std::vector<std::string> Cc;
  std::string Subject;
  std::string Body;  // line breaks of any kind go out as CR LF
  std::vector<TMailAttachment> Attachments;
};

// The whole letter, CR LF line ends, dated `date`. Addresses are taken as
// they are (the caller checks them); texts are checked by EncodeHeaderText.
// Raises EFOpenError when an attachment cannot be read.
std::string ComposeLetter(const TMailLetter& letter, std::time_t date);
