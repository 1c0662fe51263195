/*
 * Maps each setting to a section, a key and a default, and passes it through a few small read and
 * write helpers to one shared TIniFile object. The accessors keep no copies, so a reader asks that
 * object again at every call. Folder settings do more than the rest: reading or writing one also
 * tries to create the folder, and a failure to create it is ignored. The mail password is stored
 * as scrambled hexadecimal text, and reading it may rewrite the stored value. Section and key
 * texts are the file's format, so changing one loses the values that users have already saved.
 */
#include "uINIConfig.h"

#include <filesystem>

#include "SysUtils.h"

namespace {

const char* const kComSettings = "COM_SETTINGS";
const char* const kDbgSettings = "DBG_SETTINGS";
const char* const kExportSettings = "EXPORT_SETTINGS";
// Also the section of document kind 0 in GetDocSectionName, so these switches lie beside that
// kind's Path and NumCopies.
const char* const kFactAutoSave = "FACT_AUTOSAVE";
const char* const kFactSettings = "FACT_SETTINGS";
const char* const kEMail = "E-MAIL";

// What an empty folder setting falls back to where the original fell back to
// the root of drive C: the root of the file system. It always exists, so
// nothing is ever created there.
const char* const kSystemRoot = "/";

// The program's own scramble multiplier; decoding uses its negative. Every
// plug-in shares Settings.ini, so it must never change.
constexpr uint8_t kScrambleMultiplier = 0xA7;

std::string ReadStr(const char* section, const char* key, const std::string& def = {}) {
  return GetSettingsIni().ReadString(section, key, def);
}
int ReadInt(const char* section, const char* key, int def) {
  return GetSettingsIni().ReadInteger(section, key, def);
}
bool ReadBool(const char* section, const char* key, bool def) {
  return GetSettingsIni().ReadBool(section, key, def);
}
void WriteStr(const char* section, const char* key, const std::string& value) {
  GetSettingsIni().WriteString(section, key, value);
}
void WriteInt(const char* section, const char* key, int value) {
  GetSettingsIni().WriteInteger(section, key, value);
}
void WriteBool(const char* section, const char* key, bool value) {
  GetSettingsIni().WriteBool(section, key, value);
}

// A small number that only some values are allowed for; anything else
// (however large) reads as the default.
uint8_t ReadChoice(const char* section, const char* key, int count, uint8_t def) {
  int value = ReadInt(section, key, def);
  // The range is checked on the int, before narrowing: a stored 256 cast first would become 0 and
  // pass. With count 3 and default 0, a stored 2 reads as 2, while 3 and -1 read as 0.
  return value >= 0 && value < count ? static_cast<uint8_t>(value) : def;
}

// A folder setting as stored; the folder is created when missing.
std::string ReadFolder(const char* section, const char* key, const std::string& def) {
  std::string folder = ReadStr(section, key, def);
  // The result is ignored: the caller gets the stored text even when the folder could not be
  // created.
  SafeForceDirectories(folder);
  return folder;
}

void WriteFolder(const char* section, const char* key, const std::string& value,
                 const std::string& emptyDefault) {
  // Trimming comes first so that a value of blanks counts as empty and takes the default.
  std::string folder = Trim(value);
  if (folder.empty()) folder = emptyDefault;
  WriteStr(section, key, IncludeTrailingPathDelimiter(folder));
  // Runs after the write, so an exception from the INI file leaves no new folder behind, while a
  // folder that cannot be created is still stored.
  SafeForceDirectories(folder);
}

std::string CurrentDir() {
  std::error_code error;
  // The overload with an error code reports a failure, such as a deleted working directory,
  // without throwing; "." then stands in for the path.
  std::filesystem::path dir = std::filesystem::current_path(error);
  return error ? std::string(".") : dir.string();
}

// The digit's value, 0 to 15 in either case ('b' gives 11), or -1 for another character. IsHexText
// and HexToByte rely on the negative value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsHexText(std::string_view text) {
  // Two digits make one byte, so an odd length cannot be a stored password. An empty text passes
  // as hexadecimal.
  if (text.size() % 2 != 0) return false;
  for (char c : text)
    if (HexDigit(c) < 0) return false;
  return true;
}

}  // namespace

// --- Files and folders -----------------------------------------------------------

std::string GetHostProgramDir() {
  std::string home = GetEnvironmentVariable("ZK_HOME");
  // A ZK_HOME that is set but empty counts as not set.
  return home.empty() ? GetModuleDir() : ExcludeTrailingPathDelimiter(home);
}

std::string GetHostProgramPath() { return IncludeTrailingPathDelimiter(GetHostProgramDir()); }

TIniFile& GetSettingsIni() {
  // Built once, so a later change of ZK_HOME does not move the file, whereas default folders based
  // on GetHostProgramPath are worked out anew at each call.
  static TIniFile settings(GetHostProgramPath() + "Settings.ini");
  return settings;
}

bool SafeForceDirectories(const std::string& folder) {
  try {
    // An empty name is turned away before ForceDirectories is reached. False therefore means an
    // empty name, a refusal or an exception, and the callers here do not tell them apart.
    return !folder.empty() && ForceDirectories(ExcludeTrailingPathDelimiter(folder));
  } catch (const std::exception&) {
    return false;
  }
}

std::string GetDefaultReportsFolder() {
  std::string dir = GetHostProgramDir();
  // Without the "." an empty folder would give "/Reports", a folder at the root of the file
  // system.
  return (dir.empty() ? std::string(".") : dir) + PathDelim + "Reports";
}

std::string GetDocSectionName(TDocKind kind) {
  // Indexed by document kind, so the order is part of the contract: 0 is FACT_AUTOSAVE, 15
  // ACCEPTANCEREP2_AUTOSAVE, 18 ACCEPTANCEREP3_AUTOSAVE. Raising MaxDocKind without adding a name
  // leaves a null entry, from which no string can be made.
  static const char* const sections[MaxDocKind + 1] = {
      "FACT_AUTOSAVE",          "NAKL_AUTOSAVE",         "ACCOUNT_AUTOSAVE",
      "AGENT_AUTOSAVE",         "DECAGENT_AUTOSAVE",     "INVOICEUKR_AUTOSAVE",
      "KAZAKHINVOICE_AUTOSAVE", "BASHINVOICE_AUTOSAVE",  "PREPINVOICE_AUTOSAVE",
      "ACCEPTANCEREP_AUTOSAVE", "ACTSERVICES_AUTOSAVE",  "MUTSETTL_AUTOSAVE",
      "CHECKACT_AUTOSAVE",      "ACTSALE_AUTOSAVE",      "CHECKACT2_AUTOSAVE",
      "ACCEPTANCEREP2_AUTOSAVE", "COMMISSION_AUTOSAVE",  "CDRBLNC_AUTOSAVE",
      "ACCEPTANCEREP3_AUTOSAVE"};
  // The kind is unsigned, so the upper bound is the only one to check. It must come before the
  // table is indexed.
  Assert(kind <= MaxDocKind, "uINIConfig.GetDocSectionName: unknown document kind " +
                                 std::to_string(kind));
  return sections[kind];
}

std::string GetDocSavePath(TDocKind kind) {
  // Unlike ReadFolder, this adds the delimiter on reading, so a path typed into the file without
  // one can still be joined to a file name. The temporary section name lives until the whole
  // expression ends, which keeps its c_str() valid for the read.
  std::string folder = IncludeTrailingPathDelimiter(
      ReadStr(GetDocSectionName(kind).c_str(), "Path", GetDefaultReportsFolder()));
  SafeForceDirectories(folder);
  return folder;
}

int GetNumCopies(TDocKind kind) { return ReadInt(GetDocSectionName(kind).c_str(), "NumCopies", 1); }

// --- COM_SETTINGS ----------------------------------------------------------------

std::string GetAutoSaveFolder() { return ReadFolder(kComSettings, "AutoSaveFolder", GetDocSavePath(0)); }
// An empty value stores the file system root, not the reader's default. That default is document
// kind 0's save path, and since it is worked out before the read, that folder is created even when
// another one is stored here.
void SetAutoSaveFolder(const std::string& value) {
  WriteFolder(kComSettings, "AutoSaveFolder", value, kSystemRoot);
}

std::string GetReportTemplatesFolder() {
  // The default carries its own delimiter because ReadFolder returns the text untouched; the
  // setter's default needs none, since WriteFolder adds it.
  return ReadFolder(kComSettings, "RepTmpltFldr", GetHostProgramPath() + "ReportTemplates" + PathDelim);
}
void SetReportTemplatesFolder(const std::string& value) {
  WriteFolder(kComSettings, "RepTmpltFldr", value, GetHostProgramPath() + "ReportTemplates");
}

std::string GetReportTempFolder() {
  return ReadFolder(kComSettings, "RepTempFldr", GetHostProgramPath() + "ReportTemp" + PathDelim);
}
void SetReportTempFolder(const std::string& value) {
  WriteFolder(kComSettings, "RepTempFldr", value, GetHostProgramPath() + "ReportTemp");
}

// Two values are allowed; a stored 2 or -1 reads as 0.
uint8_t GetDefRepPeriod() { return ReadChoice(kComSettings, "DefRepPeriod", 2, 0); }
// Stored unchecked: the range is enforced on reading only.
void SetDefRepPeriod(uint8_t value) { WriteInt(kComSettings, "DefRepPeriod", value); }
bool GetCurrDay() { return ReadBool(kComSettings, "CurrDay", false); }
void SetCurrDay(bool value) { WriteBool(kComSettings, "CurrDay", value); }
bool GetStoreSelectSetting() { return ReadBool(kComSettings, "StoreSelect", true); }
void SetStoreSelectSetting(bool value) { WriteBool(kComSettings, "StoreSelect", value); }

// --- DBG_SETTINGS / EXPORT_SETTINGS ----------------------------------------------

bool GetDbgApply() { return ReadBool(kDbgSettings, "Apply", false); }
void SetDbgApply(bool value) { WriteBool(kDbgSettings, "Apply", value); }
bool GetDbgLastPeriod() { return ReadBool(kDbgSettings, "LastPeriod", false); }
void SetDbgLastPeriod(bool value) { WriteBool(kDbgSettings, "LastPeriod", value); }
bool GetDbgCAN() { return ReadBool(kDbgSettings, "CAN", false); }
// Returned as stored, with no range check, so the caller must cope with an unknown type.
int GetExportType() { return ReadInt(kExportSettings, "Export_Type", 0); }

// --- FACT_AUTOSAVE / FACT_SETTINGS -------------------------------------------------

bool GetFactUseData() { return ReadBool(kFactAutoSave, "UseData", true); }
bool GetFactUseID() { return ReadBool(kFactAutoSave, "UseID", false); }
bool GetFactUseEmtID() { return ReadBool(kFactAutoSave, "UseEmtID", false); }
int GetAmntRepName() { return ReadInt(kFactAutoSave, "AmntRepName", 0); }
void SetAmntRepName(int value) { WriteInt(kFactAutoSave, "AmntRepName", value); }
bool GetAddNameToPath() { return ReadBool(kFactAutoSave, "AddNameToPath", false); }
void SetAddNameToPath(bool value) { WriteBool(kFactAutoSave, "AddNameToPath", value); }
int GetDivideClient() { return ReadInt(kFactSettings, "DivideClient", 0); }
int GetDivideEmitentClient() { return ReadInt(kFactSettings, "DivideEmitentClient", 0); }
bool GetPrintDogovorNumber() { return ReadBool(kFactSettings, "PrintDogovorNumber", false); }
bool GetPrintContractType() { return ReadBool(kFactSettings, "PrintContractType", false); }
bool GetPrintNumberPact() { return ReadBool(kFactSettings, "PrintNumberPact", false); }
bool GetSplitGoods() { return ReadBool(kFactSettings, "SplitGoods", false); }
bool GetUseOtherClientForBuyer() { return ReadBool(kFactSettings, "UseOtherClientForBuyer", false); }
bool GetShowHolder() { return ReadBool(kFactSettings, "ShowHolder", false); }
bool GetCheckAct_NotOnlyAccount() { return ReadBool(kFactSettings, "CheckAct_NotOnlyAccount", true); }
bool GetCheckAct_UseCorr() { return ReadBool(kFactSettings, "CheckAct_UseCorr", true); }
int GetCheckAct_Service() { return ReadInt(kFactSettings, "CheckAct_Service", 0); }
bool GetCheckAct_UseBadOP() { return ReadBool(kFactSettings, "CheckAct_UseBadOP", false); }
bool GetCheckAct_UseFCRest() { return ReadBool(kFactSettings, "CheckAct_UseFCRest", false); }
bool GetCheckAct_UseRepGSM() { return ReadBool(kFactSettings, "CheckAct_UseRepGSM", false); }
// Three values are allowed; anything outside 0 to 2 reads as 0.
uint8_t GetAskUseRemark() { return ReadChoice(kFactSettings, "AskUseRemark", 3, 0); }
std::string GetFieldVal() { return ReadStr(kFactSettings, "FieldVal"); }
int GetPrecision() { return ReadInt(kFactSettings, "Precision", 2); }
std::string GetNaklGoodsReleasorTitle() { return ReadStr(kFactSettings, "NaklGoodsReleasorTitle"); }
std::string GetNaklGoodsReleasorName() { return ReadStr(kFactSettings, "NaklGoodsReleasorName"); }
std::string GetPlaceCounting() { return ReadStr(kFactSettings, "PlaceCounting"); }
std::string GetNaklGoodsResolverTitle() { return ReadStr(kFactSettings, "NaklGoodsResolverTitle"); }
std::string GetNaklGoodsResolverName() { return ReadStr(kFactSettings, "NaklGoodsResolverName"); }
// The key has a "cnf" prefix that the function name lacks; the key is what must match the users'
// files.
bool GetPaymentOnlyToEnd() { return ReadBool(kFactSettings, "cnfPaymentOnlyToEnd", false); }

// --- E-MAIL ------------------------------------------------------------------------

std::string GetSendRepFolder() {
  // The default hangs on the current directory, not the host program's folder, and is worked out
  // at each call, so it moves when the process changes directory.
  std::string folder =
      IncludeTrailingPathDelimiter(ReadStr(kEMail, "SendRepFldr", CurrentDir() + PathDelim + "Out"));
  SafeForceDirectories(folder);
  return folder;
}
// Clearing the setting stores the root of the file system; the "Out" default is not restored by
// it.
void SetSendRepFolder(const std::string& value) { WriteFolder(kEMail, "SendRepFldr", value, kSystemRoot); }

std::string GetMailSrv() { return ReadStr(kEMail, "Srv"); }
void SetMailSrv(const std::string& value) { WriteStr(kEMail, "Srv", value); }
int GetMailPort() { return ReadInt(kEMail, "Port", 0); }
void SetMailPort(int value) { WriteInt(kEMail, "Port", value); }
std::string GetMailUsr() { return ReadStr(kEMail, "Usr"); }
void SetMailUsr(const std::string& value) { WriteStr(kEMail, "Usr", value); }
bool GetMailISPswrd() { return ReadBool(kEMail, "ISPswrd", false); }
void SetMailISPswrd(bool value) { WriteBool(kEMail, "ISPswrd", value); }
bool GetMailMD5() { return ReadBool(kEMail, "MD5", false); }
void SetMailMD5(bool value) { WriteBool(kEMail, "MD5", value); }

std::string GetMailWrd() {
  std::string stored = ReadStr(kEMail, "Wrd");
  if (stored.empty()) return stored;
  // Hand-typed text comes back encoded, stored text unchanged, so a difference means that the file
  // still holds the plain password.
  std::string normalized = NormalizeStoredPassword(stored);
  if (normalized != stored) {
    // Keeping the file in the scrambled form is a courtesy: a file that
    // cannot be written still gives the password.
    try {
      WriteStr(kEMail, "Wrd", normalized);
    } catch (const EIniFileException&) {
    }
  }
  // Decodes the normalized text, not the stored one, so the result is the same whether or not the
  // rewrite succeeded.
  return DecodePassword(normalized);
}
void SetMailWrd(const std::string& value) {
  // An empty password is stored as an empty text, which GetMailWrd returns without decoding.
  WriteStr(kEMail, "Wrd", value.empty() ? std::string() : EncodePassword(value));
}

std::string GetMailFrom() { return ReadStr(kEMail, "From"); }
void SetMailFrom(const std::string& value) { WriteStr(kEMail, "From", value); }
std::string GetMailCopy() { return ReadStr(kEMail, "Copy"); }
void SetMailCopy(const std::string& value) { WriteStr(kEMail, "Copy", value); }
std::string GetMailSbct() { return ReadStr(kEMail, "Sbct"); }
void SetMailSbct(const std::string& value) { WriteStr(kEMail, "Sbct", value); }
std::string GetMailTxt() { return ReadStr(kEMail, "Txt"); }
// The quotes are added on writing; GetMailTxt strips none itself and returns what the INI object
// gives it.
void SetMailTxt(const std::string& value) { WriteStr(kEMail, "Txt", "\"" + value + "\""); }
// This switch, RecyClear, MD5 and the four numbers below are collected by ReadMailSendSettings in
// uDialogKitInt.cpp at each sending, so a change takes effect without reloading the library.
bool GetToPack() { return ReadBool(kEMail, "ToPack", true); }
void SetToPack(bool value) { WriteBool(kEMail, "ToPack", value); }
bool GetRecyClear() { return ReadBool(kEMail, "RecyClear", true); }
void SetRecyClear(bool value) { WriteBool(kEMail, "RecyClear", value); }
int GetSendErrorTimeOut() { return ReadInt(kEMail, "SendErrorTimeOut", 30); }
void SetSendErrorTimeOut(int value) { WriteInt(kEMail, "SendErrorTimeOut", value); }
int GetSendErrorCount() { return ReadInt(kEMail, "SendErrorCount", 3); }
void SetSendErrorCount(int value) { WriteInt(kEMail, "SendErrorCount", value); }
int GetLettersCount() { return ReadInt(kEMail, "LettersCount", 1); }
void SetLettersCount(int value) { WriteInt(kEMail, "LettersCount", value); }
int GetSessionInterval() { return ReadInt(kEMail, "SessionInterval", 0); }
void SetSessionInterval(int value) { WriteInt(kEMail, "SessionInterval", value); }

// --- The password scramble -----------------------------------------------------------

std::string ByteToHex(uint8_t b) {
  static const char digits[] = "0123456789ABCDEF";
  // The high half comes first, as HexToByte expects: 0xB0 gives "B0".
  return {digits[b >> 4], digits[b & 0x0F]};
}

uint8_t HexToByte(std::string_view text) {
  // A short or invalid pair gives 0, the same as "00", so a caller that must know the difference
  // has to check the text beforehand, as NormalizeStoredPassword does.
  if (text.size() < 2) return 0;
  int high = HexDigit(text[0]);
  int low = HexDigit(text[1]);
  return high < 0 || low < 0 ? 0 : static_cast<uint8_t>(high * 16 + low);
}

// The length never changes, and a position's shift depends only on its index. Counting from 1
// makes sure that the first byte is shifted too.
std::string ScramblePassword(std::string_view bytes, uint8_t multiplier) {
  std::string result(bytes);
  for (size_t i = 0; i < result.size(); ++i)
    result[i] = static_cast<char>(static_cast<uint8_t>(result[i]) + multiplier * (i + 1));
  return result;
}

std::string EncodePassword(std::string_view plain) {
  std::string stored;
  // For "abc" the bytes 61, 62, 63 (hexadecimal) gain 1, 2 and 3 times A7 modulo 256 and become
  // 08, B0, 58, stored as "08B058".
  for (char c : ScramblePassword(plain, kScrambleMultiplier)) stored += ByteToHex(static_cast<uint8_t>(c));
  return stored;
}

std::string DecodePassword(std::string_view stored) {
  std::string bytes;
  // The bound i + 1 drops a lone last digit instead of reading past the end.
  for (size_t i = 0; i + 1 < stored.size(); i += 2) bytes += static_cast<char>(HexToByte(stored.substr(i, 2)));
  // As a byte, the negative of A7 is 59, and A7 + 59 is 100 hexadecimal, so both shifts together
  // vanish modulo 256 at every position: 08 + 59 gives 61 again.
  return ScramblePassword(bytes, static_cast<uint8_t>(-kScrambleMultiplier));
}

std::string NormalizeStoredPassword(std::string_view stored) {
  // Applying this twice changes nothing more, because EncodePassword yields pairs of hexadecimal
  // digits, which pass the test.
  return IsHexText(stored) ? std::string(stored) : EncodePassword(stored);
}
