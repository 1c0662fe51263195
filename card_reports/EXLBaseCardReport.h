// TEXLBaseCardReportDM: the base of every card report. It binds the
// workbook CardReport, gives the output data set DS whose first fields are
// the card's graphic number and owner, makes one item per card of the
// window's report data set, marks the title as a card report (acts keep
// theirs), passes the period to the card procedure and keeps the signing
// persons of the acts.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"
#include "uCardNumbers.h"

class TEXLBaseCardReportDM : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseCardReportDM, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseCardReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The title with " (Карты)" unless the report is an act.
  void SetTitle(const std::string& Value) override;
  // The inherited preparation, DS made anew, the signing persons, the
  // period of the card procedure, then one CountItem per card.
  void Prepare() override;

  // PARAM_PACK.PIN_VIEW is not 0; read at each call.
  bool IsPinView();
  std::string GetClientSignPerson() const { return UseClientSign ? Trim(ClientSignPerson) : std::string(); }
  std::string GetClientSignPosition() const { return UseClientSign ? Trim(ClientSignPosition) : std::string(); }
  std::string GetEmitentSignPerson() const { return UseEmitentSign ? Trim(EmitentSignPerson) : std::string(); }
  std::string GetEmitentSignPosition() const { return UseEmitentSign ? Trim(EmitentSignPosition) : std::string(); }

  // A number with the module's cost (Kind 1) or amount digits, width 8; 0 gives "".
  static std::string FormatDigitsValue(TEXLBaseCardReportDM* Module, int Kind, double Value);
  // The same followed by a blank and the unit; 0 gives "0" and the unit.
  static std::string FormatDigitsValueUnit(TEXLBaseCardReportDM* Module, int Kind, const std::string& Unit,
                                           double Value);

  TClientDataSet* DS;
  TOraPackage* PARAM_PACK;
  bool ByCardGroups = false;
  bool IsAct = false;
  bool HolderPrefix = false;
  std::string ClientSignPerson, ClientSignPosition, EmitentSignPosition, EmitentSignPerson;
  bool UseClientSign = false;
  bool UseEmitentSign = false;

 protected:
  void DataModuleCreate() override;
  // Keys (GRAFNUM text, OWNER with the holder label, ID_GROUP, GROUP_NAME).
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  // The procedure whose cursor holds the rows of one card.
  virtual TOraStoredProc* GetCardProc() = 0;

  TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0);
  TOraStoredProc* NewCardProc(const char* Name, const std::string& Routine);
  // Closes the card procedure, gives it the item's card and opens it.
  TOraStoredProc* OpenCardProc(TDBItem* Item, const char* CardParam = "PGRAF_NUM");
  // The output cell's number format: cost (value "1") or amount.
  void FormatCostOrAmount(TWorksheet& Sheet, int Row, int Col, const Variant& Marker);
  void FormatOutputCell(TWorksheet& Sheet, int Row, int Col, int Kind);
};
