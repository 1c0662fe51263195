// The ticked reports of one run of a report-list window and the lists of
// what the run produced (part of the unit uDecoratedMainBaseForm1).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"

// One checked report of a run.
class TRepCaptionItem : public TObject {
  ZK_CLASS(TRepCaptionItem, TObject)

 public:
  TRepCaptionItem(std::string AReportGUID, std::string ACaption, int AItemIndex, int AReportIndex);

  // Empty when made; during a step the name of the record it reports on.
  std::string RecordCaption;
  int ItemIndex;    // line of the report in the report list
  int ReportIndex;  // row of the report in the service's report table
  std::string ReportGUID;
  std::string Caption;

  // "[item index] caption".
  std::string GetIndexedCaption() const;
};

// The owning, ordered list of the checked reports of a run.
class TRepCaptionItemList : public TObject {
  ZK_CLASS(TRepCaptionItemList, TObject)

 public:
  TRepCaptionItem* Add(int AItemIndex, int AReportIndex, const std::string& ACaption, const std::string& AGUID);
  int Count() const { return static_cast<int>(FItems.size()); }
  TRepCaptionItem* GetItem(int i) const;

 private:
  std::vector<std::unique_ptr<TRepCaptionItem>> FItems;
};

// The kinds of result a report step files (AddResult); any other number
// files into the general list.
enum TReportResultKind : int {
  rrkGeneral = 0,
  rrkNotCreated = 1,
  rrkNoData = 2,
  rrkSaved = 3,
  rrkNotSaved = 4,
  rrkRefused = 5,
};

// The six result lists of a run: general, no data, saved (sorted), not saved
// (sorted), not created, refused.
class TReportResults {
 public:
  TReportResults();

  void Clear();
  // Files a line for the item. PerRecord: the run makes one report per
  // record (split by records or the current record only); then the lines
  // of the no-data, not-created and refused lists are grouped under one
  // header line per report and reason.
  void Add(int Kind, const TRepCaptionItem& Item, const std::string& Text, bool PerRecord);
  const TStringList& List(TReportResultKind Kind) const { return Slot(Kind).Lines; }
  // The connection to the database was lost: Reason is the server's or the
  // system's, NotMade the reports the run did not make, with how many of
  // each (one per record when the run makes one per record).
  void SetConnectionLost(const std::string& Reason, std::vector<std::pair<std::string, int>> NotMade);
  // How many reports the lost connection left unmade; 0 when it was not lost.
  int NotMadeCount() const;
  bool Empty() const;
  // The summary lines of the non-empty lists, each list emptied after use;
  // the reports a lost connection left unmade come last, with their count
  // and the reason.
  void TakeSummary(TStringList& Lines);

  // The line between the sections: a blank, 45 full stops and two blanks.
  static const std::string Separator;

 private:
  struct TSlot {
    TStringList Lines;
    std::string LastHeader;  // the header the last line belongs to
  };
  TSlot& Slot(int Kind);
  const TSlot& Slot(int Kind) const;

  std::array<TSlot, 6> FSlots;
  std::string FLostReason;
  std::vector<std::pair<std::string, int>> FNotMade;
};
