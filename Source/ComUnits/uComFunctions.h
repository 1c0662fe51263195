// Small services every window, data module and report module shares: the
// message boxes, the user abort "user break", guards, file-name cleaning,
// file-list deletion, the access-callback list and the sorted text set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "System.h"
#include "Variant.h"
#include "Windows.h"
#include "uINIConfig.h"

class TDataSet;
struct TBookmark;

// ---------------------------------------------------------------------------
// Message boxes
//
// A box's kind sets its icon, modality and the caption of the kind:
//   0 confirmation, 1 error (topmost), 2 notification, 3 topmost confirmation.
// Every box has the OK button only.

using TMessageKind = std::uint8_t;
constexpr TMessageKind mkConfirmation = 0;
constexpr TMessageKind mkError = 1;
constexpr TMessageKind mkNotification = 2;
constexpr TMessageKind mkTopmostConfirmation = 3;

// Owned by Wnd when it is visible, else by the active window.
void ShowMessageBoxWnd(HWND Wnd, const std::string& Text, const std::string& Caption, TMessageKind Kind);
// The same under the translated caption of the kind.
void ShowMessageKindWnd(HWND Wnd, const std::string& Text, TMessageKind Kind);
// The two above on the active window.
void ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageKind Kind);
void ShowMessageKind(const std::string& Text, TMessageKind Kind);
// An OK box whose text and caption are both translated.
void ShowTranslatedMessageBox(HWND Wnd, const std::string& Text, const std::string& Caption);
// "The field ... must be filled in" for a field the operator left empty.
void ShowNeedDataByField(HWND Wnd, const std::string& FieldName);
// A Yes/No question (texts as given); true for Yes.
bool AskYesNo(const std::string& Text, const std::string& Caption);

// ---------------------------------------------------------------------------
// The user abort and guards

[[noreturn]] void RaiseUserBreak();  // Exception "user break"
// Whether E is the user's abort ("user break" in any letter case, or an
// exception of the class named ETerminated), which is never shown as an error.
bool IsUserBreak(const Exception& E);
void CheckAssigned(const void* P, const std::string& Msg);  // Exception(Msg) when P is null

// The process-wide trace hook; empty unless a host sets it.
using TTraceHook = std::function<void(const std::string& Text)>;
extern TTraceHook TraceHook;
void DoTrace(const std::string& Text);

// Whether the text holds a character outside ASCII (code 128 or above).
bool HasNonAsciiChars(std::string_view Text);
// 2.1 gives 3 and -2.1 gives -3; whole values stay.
double RoundAwayFromZero(double X);

// ---------------------------------------------------------------------------
// File names and files
//
// Texts are UTF-8: positions count characters, and only the ASCII characters
// of each set are ever replaced.

// Replaces  " * / : < > ? [ \ ] |  by "_"; with KeepFirst the first three
// characters stay as they are. Every dot of a name made only of dots becomes
// "_" too ("." and ".." never come out), so a name part from the database or
// the operator can never leave its folder.
std::string CorrectFileName(std::string_view Name, bool KeepFirst);
// Replaces CR, blank and the characters of CorrectFileName by "_" in the
// file-name part of a path; the folder part stays as it is.
std::string CorrectFileNameOfPath(std::string_view FullName);
// Keeps blank ( ) , - _ digits, Latin letters, "№" and the Cyrillic letters
// А..я (not Ё, ё); "[" and "]" become "(" and ")"; everything else is dropped.
std::string FilterNameChars(std::string_view Name);
// Replaces  " * : < > ? [ ] |  by "_" after the third character; the
// folder delimiters (backslash and slash) stay.
std::string CorrectPathName(std::string_view Path);

// The host program's folder, without a trailing delimiter (GetHostProgramDir).
std::string GetExeDir();
// Whether Debug.ini lies in the host program's folder.
bool DebugIniExists();
// Deletes every file named in the list; files that cannot be deleted are
// skipped. A null list is a programming error.
void DeleteFileList(const TStringList* Files);
// A new list whose CommaText is Text.
std::unique_ptr<TStringList> CreateCommaList(std::string_view Text);
void DeleteCommaFiles(std::string_view Text);

// ---------------------------------------------------------------------------
// Data sets

// Returns to a bookmarked row, and then to the record number kept in the
// bookmark when the row's number has changed since and that number is below
// RecordCount (so the grid keeps its place). A null bookmark, or one the data
// set does not know, changes nothing.
void GotoBookmarkEx(TDataSet* DataSet, const TBookmark& Bookmark);

// ---------------------------------------------------------------------------
// TAccessList: a window's routines that enable or disable its controls, one
// per access right, in the order of the service's access table.

using TAccessFunc = std::function<void(bool pEnabled)>;

class TAccessList : public TObject {
  ZK_CLASS(TAccessList, TObject)

 public:
  void Add(TAccessFunc Func);  // the array grows by 10 entries when full
  const TAccessFunc& GetItems(int i) const;
  int AccessCount() const { return FAccessCount; }
  // The array; its length is the room taken, AccessCount the part in use.
  const std::vector<TAccessFunc>& AccessItems() const { return FAccessItems; }

 private:
  std::vector<TAccessFunc> FAccessItems;
  int FAccessCount = 0;
};

// ---------------------------------------------------------------------------
// TSDF: a sorted set of texts without duplicates or empty texts (the file
// names queued for one e-mail address).

class TSDF : public TObject {
  ZK_CLASS(TSDF, TObject)

 public:
  explicit TSDF(const std::string& First);
  void Add(const std::string& Value);
  std::string GetCommaText() const { return FItems.CommaText(); }
  const TStringList& Items() const { return FItems; }

 private:
  TStringList FItems;
};

// ---------------------------------------------------------------------------
// Report output paths and document captions
//
// The folders that saved reports and documents go into (folder texts end
// with the delimiter), the workbook extension of the export setting, the
// caption of a numbered document, full names kept within the length the
// spreadsheet program accepts, and free file names.

// The longest full file name, in characters, that ShortenFilePath lets through.
constexpr int MaxReportFileNameLength = 218;

// Prefix + " " (when Prefix is not blank), then "№ " + Number + " от " + the
// short date (nothing for a Null date) when Number is not blank, else Default.
std::string MakeDocCaption(const std::string& Prefix, const std::string& Number, const Variant& Date,
                           const std::string& Default);
// Folder with the delimiter, plus the name of Name as a sub-folder when
// UseSubFolder; made valid and created (a creation failure is left to the
// save that follows). A blank Folder raises Exception: a report is never
// sent to a folder nobody chose.
std::string PrepareReportFolder(const std::string& Name, bool UseSubFolder, const std::string& Folder);
// PrepareReportFolder with the save folder of Kind in place of a blank Folder.
std::string GetReportFolder(const std::string& Name, bool UseSubFolder, TDocKind Kind, const std::string& Folder);
// The folder of a client's document. With FACT_SETTINGS DivideEmitentClient
// = 1 the name sub-folder is left out and, unless NoIssuerFolders, the
// issuer and client sub-folders "0012_03/00456_2/" follow (client kind 0,
// private persons, is written as 2); they are created.
std::string GetReportFilePath(const std::string& Name, bool UseNameFolder, TDocKind Kind, int ClientID,
                              int ClientKind, int IssuerNum, int BranchNum, bool NoIssuerFolders,
                              const std::string& Folder);
// FileName with ".xlsm" when EXPORT_SETTINGS Export_Type is not 0, else ".xlsx".
std::string SetExportFileExt(const std::string& FileName);
// Cuts the file's base name so that the full name keeps within
// MaxReportFileNameLength characters (and the file name within the 255 bytes
// a file system allows). A folder that leaves no room for a name raises
// Exception: the file never moves to another folder.
void ShortenFilePath(std::string& FullName);
// The name a report file is written under: the file-name part cleaned as
// CorrectFileNameOfPath cleans it (blanks become "_"), never "." or "..",
// and cut to the 255 bytes a file system allows, keeping the extension and
// whole UTF-8 characters. Unique naming checks this name and the save writes
// it; a second application changes nothing.
std::string FinalReportFileName(std::string_view FullName);
// The file-name part made safe to write as it is: control characters become
// "_", never "." or "..", cut to 255 bytes keeping the extension (blanks stay).
// FinalReportFileName is this after CorrectFileNameOfPath.
std::string SafeFileName(std::string_view FullName);
// FileName with Number before the extension ("a.xlsx", 1: "a1.xlsx"), the
// base cut so that the name keeps within 255 bytes.
std::string NumberedFileName(std::string_view FileName, int Number);
// FileName when no such file exists, else the first free of base + "0" +
// ext, base + "1" + ext, ...; the file is not created.
std::string GetUniqueFileName(const std::string& FileName);
