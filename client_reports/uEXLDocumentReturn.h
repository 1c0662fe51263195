// TEXLDocumentClientReturn: report 65, "Ведомость возврата документов": per
// checked client and kind of accounting document, a grid of the period's
// months showing which document of each month was formed, sent, returned
// signed or resent, with its register and dates; totals of the months per
// client and kind and for the whole report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

// Months of the period, both ends' months included (1 for one month).
int MonthsInPeriod(TDateTime Begin, TDateTime End);

// One month slot of a document row.
struct TRowItem {
  std::string Caption;  // empty: the slot is free
  TDateTime RegisterDate;
  int Reestr = 0;
  TDateTime ReturnDate;
  int Status = 0;  // 1 formed, 2 sent, 3 returned, 4 resent
};

// One line of one kind of document: a slot per month of the period.
class TClientRow {
 public:
  TClientRow(TDateTime Begin, TDateTime End, int TypeID, const std::string& TypeName);
  // The slot of the date: the first month whose last day the date is not
  // after (a date before the period falls into the first), -1 after the period.
  int MonthIndex(TDateTime Date) const;
  bool IsSlotFree(TDateTime Date) const;
  // Stores the document in the slot of its date; false when that slot is
  // taken or the date lies after the period.
  bool SetItem(const std::string& Caption, int Reestr, int Status, TDateTime ReturnDate, TDateTime DocDate,
               TDateTime RegisterDate);
  const TRowItem& GetItem(int Index) const { return FSlots.at(static_cast<size_t>(Index)); }
  int Count() const { return static_cast<int>(FSlots.size()); }
  int TypeID() const { return FTypeID; }
  const std::string& TypeName() const { return FTypeName; }

 private:
  std::vector<TRowItem> FSlots;
  TDateTime FBegin, FEnd;
  int FTypeID;
  std::string FTypeName;
};

// Counts of one kind of document over the months of the period.
struct TTypeCounts {
  int NoData = 0, Formed = 0, Sent = 0, Returned = 0, Resent = 0;
};

// One client's documents laid out into rows.
class TClient {
 public:
  TClient(TDateTime Begin, TDateTime End) : FBegin(Begin), FEnd(End) {}
  // Into the first row of the kind whose slot of the document's date is
  // free, else into a new row of the kind.
  void AddDoc(int TypeID, const std::string& Caption, TDateTime RegisterDate, TDateTime DocDate, int Reestr,
              TDateTime ReturnDate, int Status, const std::string& TypeName);
  int Count() const { return static_cast<int>(FRows.size()); }
  const TClientRow& GetRow(int Index) const { return *FRows.at(static_cast<size_t>(Index)); }
  bool HasType(int TypeID) const;
  // Per month: the filled slots of the kind's rows by status, and the months
  // where none of its rows has a document.
  TTypeCounts GetTypeCounts(int TypeID) const;

 private:
  std::vector<std::unique_ptr<TClientRow>> FRows;
  TDateTime FBegin, FEnd;
};

class TEXLDocumentClientReturn : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLDocumentClientReturn, TEXLBaseAmountRep)

 public:
  TEXLDocumentClientReturn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                           TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* ExlRep;
  TOraStoredProc* ospDOC_RETURN;
  TClientDataSet* CLIENTDS;  // per client, client kind and kind of document
  TClientDataSet* REPDS;     // per kind of document

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
  TOraStoredProc* GetWorkQuery() override { return ospDOC_RETURN; }

 private:
  void AppendRowRecords(TDBItem* Item, const TClientRow& Row, int Index);
  void ExlRepBeforeBuild();
  void ExlRepFormatCell(TWorksheet& Sheet, const Variant& Value, int Col, int Row, int TemplateRow);
  void ExlRepAfterBuild(TWorksheet& Sheet);
  void FillTotals(TWorksheet& Sheet, TClientDataSet* Data, int Row);
  void WriteTotalTags(TWorksheet& Sheet, TClientDataSet* Data, int Row);

  std::vector<int> FDetailRows;
  // Client keys ("%.6d%.2d" of ID and kind) in order, with the output row
  // of each client's summary line (0 until known).
  std::vector<std::pair<std::string, int>> FClientKeys;
  size_t FNextClientKey = 0;  // the first of FClientKeys whose row is not yet known
  int FSummaryRow = 0;
  std::string FLastMonthColumn;
};
