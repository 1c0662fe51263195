// IEXLReportDM: the report interface through which a service window drives a
// report module: period, data sets, options, title, preparing, the empty
// test, showing, printing and saving. A window's factory returns it for a
// prepared module; the module is freed when the last reference goes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes.h"
#include "DateTime.h"

class TDataSet;
class TDBItemListEx;

// Told when a save fails: the error's message and the module.
using TSaveErrorEvent = std::function<void(const std::string& Message, TObject* Sender)>;

class IEXLReportDM {
 public:
  virtual ~IEXLReportDM() = default;

  virtual void SetOnSaveError(TSaveErrorEvent Handler) = 0;
  // Raises the translated period error when ABegin is after AEnd.
  virtual void SetPeriod(TDateTime ABegin, TDateTime AEnd) = 0;
  virtual void SetDataSet(TDataSet* ADataSet) = 0;
  // A master data set makes the items of the detail rows of its checked rows.
  virtual void SetMasterDataSet(TDataSet* ADataSet) = 0;
  // Name=Value options of the run ("OnlyTotal=1").
  virtual void SetReportParams(const TStringList& Params) = 0;
  virtual void SetShowProgress(bool Value) = 0;
  virtual void SetQuiet(bool Value) = 0;
  virtual void SetKeepOldFile(bool Value) = 0;
  // Saves take a free name (the given one or a numbered one) and never
  // replace an existing file; GetSavedFileName gives the name taken.
  virtual void SetUniqueFileName(bool) {}
  virtual std::string GetTitle() = 0;
  virtual void SetTitle(const std::string& Value) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsPrepared() = 0;
  virtual std::string GetName() = 0;
  virtual TDataSet* GetDataSet() = 0;
  virtual void Prepare() = 0;
  // Builds and shows (or prints) the workbook; a failure is shown to the
  // operator and not raised.
  virtual void Show() = 0;
  // Show as one of a series; False when the build failed.
  virtual bool ShowInSeries(int AIndex, int ACount) = 0;
  virtual void SetAutoPrint(int ACopies, int APrinterIndex) = 0;
  // Builds the workbook into the file; False when there was nothing to save
  // or the folder does not exist. A failed build raises.
  virtual bool SaveToFile(const std::string& AFileName) = 0;
  // Saves into the folder under the title as file name, with AExt.
  virtual bool SaveToFolder(const std::string& AFolder, const std::string& AExt) = 0;
  // The full name of the file the last save wrote; empty when it wrote none.
  virtual std::string GetSavedFileName() = 0;
  virtual TDBItemListEx* GetItemList() = 0;
};

using IEXLReportDMPtr = std::shared_ptr<IEXLReportDM>;
