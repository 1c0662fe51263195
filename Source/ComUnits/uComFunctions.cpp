#include "uComFunctions.h"

#include <cmath>

#include "DB.h"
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
  ShowTranslatedMessageBox(Wnd, Format(TranslateAplText(rstr_fmt_NeedDataByField), {FieldName}), "Ошибка");
}

bool AskYesNo(const std::string& Text, const std::string& Caption) {
  HWND owner = GetActiveWindow();
  if (!owner) owner = GetApplicationHandle();
  return MessageBox(owner, Text, Caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// --- The user abort and guards -----------------------------------------------------

void RaiseUserBreak() { throw Exception("user break"); }

bool IsUserBreak(const Exception& E) {
  return SameText(E.Message(), "user break") || E.ClassName() == "ETerminated";
}

void CheckAssigned(const void* P, const std::string& Msg) {
  if (!P) throw Exception(Msg);
}

TTraceHook TraceHook;

void DoTrace(const std::string& Text) {
  if (TraceHook) TraceHook(Text);
}

bool HasNonAsciiChars(std::string_view Text) {
  for (char c : Text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

double RoundAwayFromZero(double X) {
  double whole = std::trunc(X);
  if (whole == X) return X;
  return X > 0 ? whole + 1 : whole - 1;
}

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

std::string CorrectFileName(std::string_view Name, bool KeepFirst) {
  return ReplaceForbidden(Name, FileNameForbidden, KeepFirst ? 3 : 0);
}

std::string CorrectFileNameOfPath(std::string_view FullName) {
  return ExtractFilePath(FullName) + ReplaceForbidden(ExtractFileName(FullName), NameOfPathForbidden, 0);
}

std::string FilterNameChars(std::string_view Name) {
  std::u32string kept;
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
  list->SetCommaText(Text);
  return list;
}

void DeleteCommaFiles(std::string_view Text) { DeleteFileList(CreateCommaList(Text).get()); }

// --- Data sets ----------------------------------------------------------------------

void GotoBookmarkEx(TDataSet* DataSet, const TBookmark& Bookmark) {
  if (Bookmark.IsNull() || !DataSet->BookmarkValid(Bookmark)) return;
  DataSet->GotoBookmark(Bookmark);
  if (Bookmark.RecNo != DataSet->RecNo() && Bookmark.RecNo < DataSet->RecordCount()) DataSet->SetRecNo(Bookmark.RecNo);
}

// --- TAccessList ---------------------------------------------------------------------

void TAccessList::Add(TAccessFunc Func) {
  if (FAccessCount == static_cast<int>(FAccessItems.size())) FAccessItems.resize(FAccessItems.size() + 10);
  FAccessItems[static_cast<size_t>(FAccessCount++)] = std::move(Func);
}

const TAccessFunc& TAccessList::GetItems(int i) const {
  Assert(i >= 0 && i < FAccessCount, "uComFunctions;TAccessList.GetItems: Incorrect index: i = " + std::to_string(i));
  return FAccessItems[static_cast<size_t>(i)];
}

// --- TSDF ----------------------------------------------------------------------------

TSDF::TSDF(const std::string& First) {
  FItems.Duplicates = TDuplicates::dupIgnore;
  FItems.SetSorted(true);
  Add(First);
}

void TSDF::Add(const std::string& Value) {
  if (!Value.empty()) FItems.Add(Value);
}
