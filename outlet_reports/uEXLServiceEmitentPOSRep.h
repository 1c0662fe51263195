// TEXLServiceEmitentPOSRep: report 15, "Оборот по услугам в разрезе
// эмитентов ТО". Per issuer of the outlets, outlet and terminal the turnover
// by service of the own clients and of the clients of other issuers merged,
// with an optional block of totals by service.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLServiceEmitentPOSRep : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLServiceEmitentPOSRep, TEXLBasePOSZKRepDM)

 public:
  TEXLServiceEmitentPOSRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;

  // ---- options, set by the factory before Prepare
  bool ShowSRVTotals = false;
  bool IntClients = true;
  bool ExtClients = true;
  bool ShowPOSAddress = false;

  TEXLReport* exlrptMain;
  TClientDataSet* DS_2;
  TOraStoredProc* ospGetServiceEmitentTORep;
  TOraStoredProc* ospGetServiceExternEmitentPos;
  TOraStoredProc* WorkProc = nullptr;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void AppendRow(TDBItem* Item);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  bool FTotalsKept = false;
};
