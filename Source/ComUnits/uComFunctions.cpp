/*
 * Holds helpers shared by the windows and reports: message boxes, the user abort, name cleaning,
 * small lists and the building of report paths. A report path is made in stages: a folder is
 * chosen, cleaned and created, then the file name is stripped of forbidden characters, cut to the
 * file system's limit and, if the name is taken, numbered. The cutting steps share CutBaseName,
 * which shortens the base and spares the extension. Lengths are counted partly in characters and
 * partly in UTF-8 bytes, so the two must not be mixed.
 */
#include "uComFunctions.h"

#include <cmath>

#include "DB.h"
#include "Decimal.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uINIConfig.h"

// --- Message boxes ---------------------------------------------------------------

namespace {

// The flags of a kind for boxes with the caller's caption.
UINT BoxFlags(TMessageKind Kind) {
  switch (Kind) {
    case mkConfirmation: return MB_TASKMODAL | MB_ICONWARNING;
    case mkError: return MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR;
    case mkNotification: return MB_ICONINFORMATION;
    default: return MB_ICONERROR;
  }
}

// The flags of a kind for boxes under the kind's own caption: only these know
// the topmost confirmation.
UINT KindFlags(TMessageKind Kind) {
  return Kind == mkTopmostConfirmation ? MB_TOPMOST | MB_TASKMODAL | MB_ICONINFORMATION : BoxFlags(Kind);
}

std::string KindCaption(TMessageKind Kind) {
  switch (Kind) {
    case mkConfirmation:
    case mkTopmostConfirmation: return TranslateAplText(rstrConfirmation);
    case mkError: return TranslateAplText(rstrError);
    case mkNotification: return TranslateAplText(rstrNotification);
    default: return "";
  }
}

// A hidden window is not used as owner; the box then belongs to the active window instead.
HWND OwnerOf(HWND Wnd) { return IsWindowVisible(Wnd) ? Wnd : GetActiveWindow(); }

}  // namespace

void ShowMessageBoxWnd(HWND Wnd, const std::string& Text, const std::string& Caption, TMessageKind Kind) {
  MessageBox(OwnerOf(Wnd), Text, Caption, BoxFlags(Kind));
}

void ShowMessageKindWnd(HWND Wnd, const std::string& Text, TMessageKind Kind) {
  MessageBox(OwnerOf(Wnd), Text, KindCaption(Kind), KindFlags(Kind));
}

void ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageKind Kind) {
  ShowMessageBoxWnd(GetActiveWindow(), Text, Caption, Kind);
}

void ShowMessageKind(const std::string& Text, TMessageKind Kind) {
  ShowMessageKindWnd(GetActiveWindow(), Text, Kind);
}

void ShowTranslatedMessageBox(HWND Wnd, const std::string& Text, const std::string& Caption) {
  MessageBox(Wnd, TranslateAplText(Text), TranslateAplText(Caption), MB_OK);
}

void ShowNeedDataByField(HWND Wnd, const std::string& FieldName) {
  // The pattern is translated before the field name goes in; the finished sentence then passes
  // through the translation once more with the caption.
  ShowTranslatedMessageBox(Wnd, Format(TranslateAplText(rstr_fmt_NeedDataByField), {FieldName}), "Ошибка");
}

bool AskYesNo(const std::string& Text, const std::string& Caption) {
  HWND owner = GetActiveWindow();
  // With no active window the application's own handle owns the question. Any answer but Yes
  // counts as no.
  if (!owner) owner = GetApplicationHandle();
  return MessageBox(owner, Text, Caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// --- The user abort and guards -----------------------------------------------------

void RaiseUserBreak() { throw Exception("user break"); }

// The abort is recognised by its message text, ignoring case, so the text here and in
// RaiseUserBreak must change together.
bool IsUserBreak(const Exception& E) {
  return SameText(E.Message(), "user break") || E.ClassName() == "ETerminated";
}

void CheckAssigned(const void* P, const std::string& Msg) {
  if (!P) throw Exception(Msg);
}

TTraceHook TraceHook;

// Without a hook installed the text is dropped.
void DoTrace(const std::string& Text) {
  if (TraceHook) TraceHook(Text);
}

bool HasNonAsciiChars(std::string_view Text) {
  // The cast matters where char is signed: a byte such as 0xD0 would be negative there and never
  // reach 0x80.
  for (char c : Text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// On the decimal X stands for: a sum of 2.00 that drifted to
// 2.0000000000000004 stays 2.
double RoundAwayFromZero(double X) { return RoundDecimal(X, 0, TRoundRule::AwayFromZero); }

// --- File names and files ------------------------------------------------------------

namespace {

constexpr std::string_view FileNameForbidden = "\"*/:<>?[\\]|";
constexpr std::string_view NameOfPathForbidden = "\r \"*/:<>?[\\]|";
// Both delimiters stay: "\" of names written for the original platform and
// "/", the folder delimiter here.
constexpr std::string_view PathForbidden = "\"*:<>?[]|";

// Replaces by "_" each character of `forbidden` that stands after the first
// `keep` characters. Only ASCII is ever replaced, so UTF-8 sequences stay whole.
std::string ReplaceForbidden(std::string_view text, std::string_view forbidden, int keep) {
  std::string result(text);
  // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) do not advance it. With keep
  // 3, "C:\a:b" keeps its first colon at position 2, while the one at position 5 becomes "_". Each
  // replacement is one byte for one, so the length stays the same.
  int position = 0;
  for (char& c : result) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++position;  // a character starts here
    if (position > keep && byte < 0x80 && forbidden.find(c) != std::string_view::npos) c = '_';
  }
  return result;
}

bool IsKeptNameChar(char32_t c) {
  return c == U' ' || c == U'(' || c == U')' || c == U',' || c == U'-' || c == U'_' ||
         (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         c == U'№' || (c >= U'А' && c <= U'я');
}

}  // namespace

namespace {

// A name made only of dots would name the folder itself or its parent: each
// dot becomes "_".
std::string NoDotNames(std::string name) {
  if (!name.empty() && name.find_first_not_of('.') == std::string::npos) name.assign(name.size(), '_');
  return name;
}

// A file name written to disk: no control characters either (a line break,
// a NUL that would cut the name).
std::string NoDotNamesNoControls(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = '_';
  return NoDotNames(std::move(name));
}

}  // namespace

std::string CorrectFileName(std::string_view Name, bool KeepFirst) {
  // The three spared characters leave room for a drive prefix such as "C:\".
  return NoDotNames(ReplaceForbidden(Name, FileNameForbidden, KeepFirst ? 3 : 0));
}

std::string CorrectFileNameOfPath(std::string_view FullName) {
  // Only the last part of the path is changed, and blanks count as forbidden there: "/r/a
  // b:c.xlsx" becomes "/r/a_b_c.xlsx".
  return ExtractFilePath(FullName) + ReplaceForbidden(ExtractFileName(FullName), NameOfPathForbidden, 0);
}

std::string FilterNameChars(std::string_view Name) {
  std::u32string kept;
  // Works on decoded characters, so the letter ranges compare whole code points. Brackets are
  // turned into parentheses before the test and thus survive, while other unlisted characters are
  // dropped: "[A]*" gives "(A)".
  for (char32_t c : Utf8Decode(Name)) {
    if (c == U'[') c = U'(';
    else if (c == U']') c = U')';
    if (IsKeptNameChar(c)) kept += c;
  }
  return Utf8Encode(kept);
}

std::string CorrectPathName(std::string_view Path) { return ReplaceForbidden(Path, PathForbidden, 3); }

std::string GetExeDir() { return GetHostProgramDir(); }

bool DebugIniExists() { return FileExists(GetExeDir() + PathDelim + "Debug.ini"); }

void DeleteFileList(const TStringList* Files) {
  Assert(Files != nullptr, "pFiles=nil");
  for (int i = 0; i < Files->Count(); ++i) DeleteFile(Files->Strings(i));
}

std::unique_ptr<TStringList> CreateCommaList(std::string_view Text) {
  auto list = std::make_unique<TStringList>();
  // Comma text also splits at blanks, so a file name that contains one has to stand in double
  // quotes.
  list->SetCommaText(Text);
  return list;
}

// The temporary list lives until the end of the full expression, so the plain pointer stays valid
// during the call.
void DeleteCommaFiles(std::string_view Text) { DeleteFileList(CreateCommaList(Text).get()); }

// --- Data sets ----------------------------------------------------------------------

void GotoBookmarkEx(TDataSet* DataSet, const TBookmark& Bookmark) {
  if (Bookmark.IsNull() || !DataSet->BookmarkValid(Bookmark)) return;
  DataSet->GotoBookmark(Bookmark);
  // If the bookmark lands on another row number than the one it was taken at, the cursor goes to
  // that number: taken at 7, landing on 3 of 10 rows, it moves to 7.
  if (Bookmark.RecNo != DataSet->RecNo() && Bookmark.RecNo < DataSet->RecordCount()) DataSet->SetRecNo(Bookmark.RecNo);
}

// --- TAccessList ---------------------------------------------------------------------

void TAccessList::Add(TAccessFunc Func) {
  // The vector's size is capacity, and FAccessCount is the number in use. Starting empty, the
  // first Add makes 10 slots and the eleventh 20. GetItems therefore checks against the count, as
  // the slots beyond it hold no function.
  if (FAccessCount == static_cast<int>(FAccessItems.size())) FAccessItems.resize(FAccessItems.size() + 10);
  FAccessItems[static_cast<size_t>(FAccessCount++)] = std::move(Func);
}

const TAccessFunc& TAccessList::GetItems(int i) const {
  Assert(i >= 0 && i < FAccessCount, "uComFunctions;TAccessList.GetItems: Incorrect index: i = " + std::to_string(i));
  return FAccessItems[static_cast<size_t>(i)];
}

// --- TSDF ----------------------------------------------------------------------------

TSDF::TSDF(const std::string& First) {
  // Duplicates are ignored only in a sorted list, so both settings are needed, and both before the
  // first Add.
  FItems.Duplicates = TDuplicates::dupIgnore;
  FItems.SetSorted(true);
  Add(First);
}

void TSDF::Add(const std::string& Value) {
  if (!Value.empty()) FItems.Add(Value);
}

// --- Report output paths and document captions ---------------------------------------

namespace {

// The longest file name (without folder) a Linux file system takes, in bytes.
constexpr size_t MaxFileNameBytes = 255;

// The base name cut to at most `chars` characters and to the bytes left
// beside `ext`, never inside a UTF-8 sequence.
std::string CutBaseName(const std::string& base, int chars, const std::string& ext) {
  std::string cut = Utf8Copy(base, 0, chars);
  // Removes one whole character per round, stepping back over continuation bytes to its first
  // byte. A base of 150 two-byte letters with ".xlsx" is 305 bytes and ends up with 125 letters,
  // 250 bytes plus 5. The result is empty if ext alone uses up the limit.
  while (!cut.empty() && cut.size() + ext.size() > MaxFileNameBytes) {
    size_t last = cut.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(cut[last]) & 0xC0) == 0x80) --last;
    cut.erase(last);
  }
  return cut;
}

}  // namespace

std::string MakeDocCaption(const std::string& Prefix, const std::string& Number, const Variant& Date,
                           const std::string& Default) {
  std::string caption = Trim(Prefix).empty() ? "" : Prefix + " ";
  // Without a number the date is left out as well, and the default text follows the prefix. With a
  // number but no date, the caption ends after "от ".
  if (Trim(Number).empty()) return caption + Default;
  return caption + "№ " + Number + " от " + (Date.IsEmptyOrNull() ? "" : DateToStr(Date.AsDateTime()));
}

std::string PrepareReportFolder(const std::string& Name, bool UseSubFolder, const std::string& Folder) {
  // A blank folder is refused before anything is created on disk.
  if (Trim(Folder).empty())
    throw Exception("uComFunctions.PrepareReportFolder: no folder given for \"" + Name + "\"");
  std::string result = IncludeTrailingPathDelimiter(Folder);
  if (UseSubFolder) {
    // The filter drops slashes and dots, so the name can only stand for one folder directly below:
    // "Act [2]" becomes "Act_(2)". If no character is left, no sub-folder is added.
    const std::string sub = CorrectFileNameOfPath(FilterNameChars(Name));
    if (!sub.empty()) result += sub + PathDelim;
  }
  result = CorrectPathName(result);
  // The folder exists on return, and the result ends with a delimiter, so callers append a file
  // name directly.
  SafeForceDirectories(result);
  return result;
}

std::string GetReportFolder(const std::string& Name, bool UseSubFolder, TDocKind Kind, const std::string& Folder) {
  return PrepareReportFolder(Name, UseSubFolder, Trim(Folder).empty() ? GetDocSavePath(Kind) : Folder);
}

std::string GetReportFilePath(const std::string& Name, bool UseNameFolder, TDocKind Kind, int ClientID,
                              int ClientKind, int IssuerNum, int BranchNum, bool NoIssuerFolders,
                              const std::string& Folder) {
  const bool divide = GetDivideEmitentClient() == 1;
  // Dividing by issuer and client replaces the folder per report name. With NoIssuerFolders set as
  // well, neither kind of sub-folder is added.
  std::string result = GetReportFolder(Name, UseNameFolder && !divide, Kind, Folder);
  if (divide && !NoIssuerFolders) {
    // Issuer 7, branch 1, client 345 of kind 0 give "0007_01/00345_2/"; kind 0 is filed as 2.
    result += Format("%.4d_%.2d/%.5d_%d/", {IssuerNum, BranchNum, ClientID, ClientKind == 0 ? 2 : ClientKind});
    SafeForceDirectories(result);
  }
  return result;
}

std::string SetExportFileExt(const std::string& FileName) {
  return ChangeFileExt(FileName, GetExportType() != 0 ? ".xlsm" : ".xlsx");
}

// The character replacement keeps the length, so the length cut in SafeFileName works on the final
// text.
std::string FinalReportFileName(std::string_view FullName) { return SafeFileName(CorrectFileNameOfPath(FullName)); }

std::string SafeFileName(std::string_view FullName) {
  const std::string folder = ExtractFilePath(FullName);
  std::string name = NoDotNamesNoControls(ExtractFileName(FullName));
  if (name.size() > MaxFileNameBytes) {
    std::string ext = ExtractFileExt(name);
    // A dot early in a long sentence would make nearly the whole name an extension. Beyond 127
    // bytes it is treated as part of the base, so that it can be cut.
    if (ext.size() > MaxFileNameBytes / 2) ext.clear();  // no real extension
    // INT32_MAX lifts the limit in characters and leaves just the one in bytes.
    name = CutBaseName(name.substr(0, name.size() - ext.size()), INT32_MAX, ext) + ext;
  }
  return folder + name;
}

std::string NumberedFileName(std::string_view FileName, int Number) {
  const std::string folder = ExtractFilePath(FileName);
  const std::string name = ExtractFileName(FileName);
  const std::string ext = ExtractFileExt(name);
  // "/r/Act.xlsx" with 0 gives "/r/Act0.xlsx". Number and extension are passed together as the
  // part to be spared.
  const std::string number = std::to_string(Number);
  // The number must stay when the name is at the limit: the base gives way.
  return folder + CutBaseName(name.substr(0, name.size() - ext.size()), INT32_MAX, number + ext) + number + ext;
}

void ShortenFilePath(std::string& FullName) {
  const std::string name = ExtractFileName(FullName);
  // Two separate limits: the whole path is measured in characters, the name alone in bytes. A
  // Cyrillic name can pass the first and still break the second.
  if (Utf8Length(FullName) <= MaxReportFileNameLength && name.size() <= MaxFileNameBytes) return;
  const std::string folder = ExtractFilePath(FullName);
  const std::string ext = ExtractFileExt(name);
  const std::string base = name.substr(0, name.size() - ext.size());
  // What the folder and extension leave for the base, in characters. Less than 2 is refused, and
  // FullName then stays unchanged.
  const int room = MaxReportFileNameLength - Utf8Length(folder) - Utf8Length(ext);
  if (room < 2)
    throw Exception("uComFunctions.ShortenFilePath: the folder \"" + folder + "\" leaves no room for the file \"" +
                    name + "\"");
  FullName = folder + CutBaseName(base, room, ext) + ext;
}

std::string GetUniqueFileName(const std::string& FileName) {
  if (!FileExists(FileName)) return FileName;
  for (int i = 0;; ++i) {
    // Each number is put on the original name, not on the previous candidate: if "Act.xlsx" and
    // "Act0.xlsx" exist, "Act1.xlsx" is tried next. The file itself is not created here.
    std::string candidate = NumberedFileName(FileName, i);
    if (!FileExists(candidate)) return candidate;
  }
}
