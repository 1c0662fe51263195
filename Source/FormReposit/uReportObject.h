// TReportObject: the entry behind one line of a report-list window's report
// list, made from a row of the service's report table.
#pragma once

#include <functional>
#include <string>

#include "System.h"
#include "uPluginABI.h"

// Fills the caption and the hint of a report table row; Kind 1 asks for
// application texts, 2 for report texts.
using TReportEntryTranslate =
    std::function<void(const TReportEntry& Row, int Index, std::string& Caption, std::string& Hint, int Kind)>;

class TReportObject : public TObject {
  ZK_CLASS(TReportObject, TObject)

 public:
  // Without Translate the caption is the row's name and the hint its
  // description; Index is the row number in the report table.
  TReportObject(const TReportEntry& Row, const TReportEntryTranslate& Translate, int Index);

  const std::string& ReportGUID() const { return FReportGUID; }
  const std::string& Name() const { return FName; }
  const std::string& Caption() const { return FCaption; }
  const std::string& ListCaption() const { return FListCaption; }
  const std::string& Hint() const { return FHint; }
  int ReportIndex() const { return FReportIndex; }
  // A caption of the window's own (a stored one): the list shows it too.
  void SetCaption(const std::string& Caption) { FCaption = FListCaption = Caption; }

 private:
  std::string FReportGUID;
  std::string FName;
  std::string FCaption;
  std::string FListCaption;
  std::string FHint;
  int FReportIndex;
};
