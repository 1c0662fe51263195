// TdmEXLClientsCover: report 61, "Конверт клиенту": an addressed envelope
// per postal address of each checked client, each on its own sheet of
// paper: the standard envelope, or the other kind in three sizes with name
// and address broken into lines of 63 characters.
#pragma once

#include <string>
#include <vector>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TdmEXLClientsCover : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLClientsCover, TEXLBaseAmountRep)

 public:
  TdmEXLClientsCover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void SetOtherViewCover(bool Value) { FOtherViewCover = Value; }
  // The size (0 C4, 1 C5, 2 E65) chooses the sheet, its band and the row
  // that ends an envelope; the standard envelope has one size (-1).
  void SetFormatCover(int Value);

  bool FOtherViewCover = false;
  int FFormatCover = -1;
  int FBreakRow = 7;
  int FCodeStamp = 0;  // 0 the postal code of the address, 1 a stencil, 2 none
  bool FWithTranzaction = false;
  bool FPrintDogovor = true;
  bool FPrintIDClient = false;
  std::string FPometa;

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CLIENTS_COVER;

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENTS_COVER; }
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void DSCalcFields(TDataSet* DataSet);

  std::string FTemplSheet = "ClientsCover";
  std::vector<int> FPageBreakRows;
};
