// Typed access to the user's settings in Settings.ini, the INI file in the
// host program's folder: report folders, the default report period, debug
// switches, the export type, the auto-save folders of the document kinds,
// the document options of the invoicing plug-in and the SMTP settings.
//
// Each key has one reader (and, where the system changes it, one writer)
// with a fixed default; every accessor reads or writes the file at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "IniFiles.h"

// The host program's folder, without a trailing delimiter: the folder named
// by the environment variable ZK_HOME when it is set (tests, a relocated
// installation), else the folder of the running program.
std::string GetHostProgramDir();
// The same with a trailing delimiter ("host program path").
std::string GetHostProgramPath();

// The Settings.ini object, made at first use on the host folder of that time.
TIniFile& GetSettingsIni();

// Creates the folder with every missing parent; False instead of an error.
bool SafeForceDirectories(const std::string& folder);

// The host program's folder (or "." when it has none) + "/Reports".
std::string GetDefaultReportsFolder();

// Document kinds 0..18 and their auto-save sections (Path, NumCopies).
using TDocKind = uint8_t;
constexpr TDocKind MaxDocKind = 18;
std::string GetDocSectionName(TDocKind kind);  // assertion for a kind above 18
std::string GetDocSavePath(TDocKind kind);     // with a trailing delimiter; folder created
int GetNumCopies(TDocKind kind);

// --- COM_SETTINGS ---------------------------------------------------------------
// Folder readers create the folder and return the text as stored; folder
// writers trim the value, put a default in place of an empty one, store it
// with a trailing delimiter and create the folder.
std::string GetAutoSaveFolder();
void SetAutoSaveFolder(const std::string& value);
std::string GetReportTemplatesFolder();
void SetReportTemplatesFolder(const std::string& value);
std::string GetReportTempFolder();
void SetReportTempFolder(const std::string& value);
uint8_t GetDefRepPeriod();  // 0 (previous month) or 1 (current month)
void SetDefRepPeriod(uint8_t value);
bool GetCurrDay();
void SetCurrDay(bool value);
bool GetStoreSelectSetting();
void SetStoreSelectSetting(bool value);

// --- DBG_SETTINGS / EXPORT_SETTINGS -----------------------------------------------
bool GetDbgApply();
void SetDbgApply(bool value);
bool GetDbgLastPeriod();
void SetDbgLastPeriod(bool value);
bool GetDbgCAN();
int GetExportType();

// --- FACT_AUTOSAVE / FACT_SETTINGS ----------------------------------------------------
bool GetFactUseData();
bool GetFactUseID();
bool GetFactUseEmtID();
// The report file-name switches the parameter module offers as
// FACT_AUTOSAVE&AmntRepName (0: the client's contract names the file, else
// its name) and FACT_AUTOSAVE&AddNameToPath (a folder per client).
int GetAmntRepName();
void SetAmntRepName(int value);
bool GetAddNameToPath();
void SetAddNameToPath(bool value);
int GetDivideClient();
int GetDivideEmitentClient();
bool GetPrintDogovorNumber();
bool GetPrintContractType();
bool GetPrintNumberPact();
bool GetSplitGoods();
bool GetUseOtherClientForBuyer();
bool GetShowHolder();
bool GetCheckAct_NotOnlyAccount();
bool GetCheckAct_UseCorr();
int GetCheckAct_Service();
bool GetCheckAct_UseBadOP();
bool GetCheckAct_UseFCRest();
bool GetCheckAct_UseRepGSM();
uint8_t GetAskUseRemark();  // 0, 1 or 2
std::string GetFieldVal();
int GetPrecision();
std::string GetNaklGoodsReleasorTitle();
std::string GetNaklGoodsReleasorName();
std::string GetPlaceCounting();
std::string GetNaklGoodsResolverTitle();
std::string GetNaklGoodsResolverName();
bool GetPaymentOnlyToEnd();

// --- E-MAIL --------------------------------------------------------------------------
std::string GetSendRepFolder();  // with a trailing delimiter; folder created
void SetSendRepFolder(const std::string& value);
std::string GetMailSrv();
void SetMailSrv(const std::string& value);
int GetMailPort();
void SetMailPort(int value);
std::string GetMailUsr();
void SetMailUsr(const std::string& value);
bool GetMailISPswrd();
void SetMailISPswrd(bool value);
bool GetMailMD5();
void SetMailMD5(bool value);
// The SMTP password, kept scrambled in the file.
std::string GetMailWrd();
void SetMailWrd(const std::string& value);
std::string GetMailFrom();
void SetMailFrom(const std::string& value);
std::string GetMailCopy();
void SetMailCopy(const std::string& value);
std::string GetMailSbct();
void SetMailSbct(const std::string& value);
// Stored in double quotes, so that blanks around the text survive.
std::string GetMailTxt();
void SetMailTxt(const std::string& value);
bool GetToPack();
void SetToPack(bool value);
bool GetRecyClear();
void SetRecyClear(bool value);
int GetSendErrorTimeOut();
void SetSendErrorTimeOut(int value);
int GetSendErrorCount();
void SetSendErrorCount(int value);
int GetLettersCount();
void SetLettersCount(int value);
int GetSessionInterval();
void SetSessionInterval(int value);

// --- The password scramble -----------------------------------------------------------
// Obfuscation only, kept because users' files hold passwords in this form.
// The text is worked on as its UTF-8 bytes.
std::string ByteToHex(uint8_t b);           // two upper-case digits
uint8_t HexToByte(std::string_view text);   // first two characters; 0 when not hexadecimal
// Byte i (1-based) becomes (byte + multiplier * i) mod 256.
std::string ScramblePassword(std::string_view bytes, uint8_t multiplier);
std::string EncodePassword(std::string_view plain);    // to the stored hexadecimal text
std::string DecodePassword(std::string_view stored);   // from an even-length hexadecimal text
// The stored text as decoding needs it: a text that is not even-length
// hexadecimal is a password typed into the file by hand, so it is encoded.
std::string NormalizeStoredPassword(std::string_view stored);
