// The binding of the DialogKit dialog library. A few procedures are called
// directly; the others are looked up by name each time their wrapper is
// called, so that a library without one of them fails only where it is used:
// with an EAssertionFailed naming the missing procedure.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "DialogKit.h"
#include "GridDialogs.h"
#include "GridSelect.h"

// Called directly.
using DialogKit::AdvanceProgress;
using DialogKit::GetFileName;
using DialogKit::GetIProgressEx;
using DialogKit::SetProgressName;
using DialogKit::ShowFileList1;

// Loads "DialogKit.dll" from the host program's folder once; the first
// wrapper call does it. Raises Exception naming the path when it is missing.
void LoadLib();

// Wrappers of the procedures bound by name.
std::unique_ptr<TProgressWindow> ShowProgressEx(const std::string& text, const std::string& caption,
                                                int max, uint8_t flags);
// DialogKit's wait window with a text; freeing the object closes it.
std::unique_ptr<TObject> ShowGIF(const std::string& text);
void _DlgSendingFilesByEMail_A(const std::string& folder, uint8_t mode,
                               const TSMTPConnectInfo& smtp, const TEMailMessageComInfo& message,
                               const TEMailMessageToInfo& to, bool toPack, bool recycleClear);
void _RunMailSenderEx(const TStringList& addresses, const TSMTPConnectInfo& smtp,
                      const TEMailMessageComInfo& message, const TEMailMessageToInfo& to,
                      const std::string& archiveName, const TStringList& attachments);

// --- Grid procedures --------------------------------------------------------------
// The sort, find and filter dialogs of a grid and the grid report.

void _SortDBGridB(TOraQuery* Query, const std::string& Caption);
void _FindByDBGridExB(TDataSet* DataSet, const std::string& Caption, int& FieldIndex);
void _FilterByDBGridD(uint8_t& State, IDBGrid* Grid, const std::string& Caption);
void GridReport(TDataSet* Master, TDataSet* Detail, const std::string& MasterCaption,
                const std::string& DetailCaption, const std::string& Title);

// Mass marking of the rows of a data set or of a grid's data set (kinds
// rkCheckAll, rkUncheckAll, rkInvert), or the window's server marking instead.

void RunSelectDS(TDataSet* DataSet, uint8_t Kind, const std::string& FieldName, uint8_t Flag);
void RunSelectGrid(IDBGrid* Grid, uint8_t Kind, const std::string& FieldName, uint8_t Flag);
void RunMySelect(TDataSet* DataSet, uint8_t Kind, const TRCheckNotify& Notify, const TRCheckProc& Proc,
                 const std::string& FieldName, uint8_t Flag);

// -------------------------------------------------------------------------------------

// The Tag of a field that tells the grid dialogs which operations it allows:
// 0 when operation 0 is in the set; else 249 | 250 | 252 for operations 1, 2
// and 3 ({1, 2, 3}: 255; {3}: 252).
uint16_t MakeFieldOperationsTag(const std::set<int>& operations);
