// Report 2, "Оборот по клиентам": the turnover of clients at the checked
// outlets or outlet groups. Eight modules, one per choice of sort order (by
// service or by client), transactions (listed or summed) and the FE240
// split (every sum beside the same sum times the row's FE240 weight). They
// share one stored-function contract, one set of options and one way of
// reading the rows; TEXLClntFamily holds that, each class its sheet.
#pragma once

#include <string>
#include <vector>

#include "EXLBasePOSZKRep.h"

class TEXLClntFamily : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLClntFamily, TEXLBasePOSZKRepDM)

 public:
  enum TKind { kClnt, kClntFE, kClnt2, kClnt2FE, kClntTRN, kClntTrnFE, kClnt2TRN, kClnt2TRNFE };

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return CurrentProc; }

  TKind Kind() const { return FKind; }
  bool ByClient() const { return FKind == kClnt2 || FKind == kClnt2FE || FKind == kClnt2TRN || FKind == kClnt2TRNFE; }
  bool WithTrn() const { return FKind >= kClntTRN; }
  bool WithFE() const { return FKind == kClntFE || FKind == kClnt2FE || FKind == kClntTrnFE || FKind == kClnt2TRNFE; }
  // The caption field of DS: the outlet's or outlet group's name.
  std::string CaptionField() const;

  // ---- options, set by the factory before Prepare
  bool PriceGroup = false;  // plain by-service and by-client classes only
  bool AllowExtClients = true;
  bool AllowIntClients = true;
  bool ShowDetailPOS = false;
  bool ShowVAT = false;
  bool ShowCardHolder = false;  // transaction classes only
  bool ShowSRVTotal = false;
  bool TermPrice = false;

  // ---- components
  TOraStoredProc* spBalance;
  TOraStoredProc* spExtBalance;
  TOraStoredProc* CurrentProc;
  // The checked outlets' rows of spBalance and spExtBalance, each read by
  // one query on a server (OutletRangeWorth).
  TOraStoredProc* spBalanceRange;
  TOraStoredProc* spExtBalanceRange;
  TEXLReport* EXLRptMain;
  TClientDataSet* DS_2;

 protected:
  TEXLClntFamily(TKind AKind, TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                 TDataSet* ADataSet, int X, int Y, int Z);

  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  // Reads the item's rows of Proc: from Range, opened for every checked
  // outlet at the first item, when OutletRangeWorth.
  void ReadItemRows(TDBItem* Item, TOraStoredProc* Proc, TOraStoredProc* Range);
  void AddServiceTotal(TCustomOraQuery* Cursor);
  bool ServiceAndPriceKey() const;
  void EXLRptMainBeforeBuild(TEXLReport* Sender);
  void EXLRptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void KeepTotalTags(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void LayOutBands();
  // The totals block's template range (its row keeps its tags through the build).
  std::string TotalsRange() const;
  int TotalsRow() const;

  TKind FKind;
  bool FTotalsKept = false;
};

// By service, summed.
class TEXLClnt : public TEXLClntFamily {
  ZK_CLASS(TEXLClnt, TEXLClntFamily)
 public:
  TEXLClnt(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
           int Y = 0, int Z = 0)
      : TEXLClntFamily(kClnt, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// By service, summed, with the FE240 split.
class TEXLCLNTFE : public TEXLClntFamily {
  ZK_CLASS(TEXLCLNTFE, TEXLClntFamily)
 public:
  TEXLCLNTFE(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
             int Y = 0, int Z = 0)
      : TEXLClntFamily(kClntFE, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// By client, summed.
class TEXLClnt2 : public TEXLClntFamily {
  ZK_CLASS(TEXLClnt2, TEXLClntFamily)
 public:
  TEXLClnt2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
            int Y = 0, int Z = 0)
      : TEXLClntFamily(kClnt2, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// By client, summed, with the FE240 split.
class TEXLClnt2FE : public TEXLClntFamily {
  ZK_CLASS(TEXLClnt2FE, TEXLClntFamily)
 public:
  TEXLClnt2FE(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0)
      : TEXLClntFamily(kClnt2FE, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// By service, one row per transaction.
class TEXLClntTRN : public TEXLClntFamily {
  ZK_CLASS(TEXLClntTRN, TEXLClntFamily)
 public:
  TEXLClntTRN(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0)
      : TEXLClntFamily(kClntTRN, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// By service, one row per transaction, with the FE240 split.
class TEXLCLNTTrnFE : public TEXLClntFamily {
  ZK_CLASS(TEXLCLNTTrnFE, TEXLClntFamily)
 public:
  TEXLCLNTTrnFE(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                int X = 0, int Y = 0, int Z = 0)
      : TEXLClntFamily(kClntTrnFE, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// By client, one row per transaction.
class TEXLClnt2TRN : public TEXLClntFamily {
  ZK_CLASS(TEXLClnt2TRN, TEXLClntFamily)
 public:
  TEXLClnt2TRN(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
               int Y = 0, int Z = 0)
      : TEXLClntFamily(kClnt2TRN, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// By client, one row per transaction, with the FE240 split.
class TEXLClnt2TRNFE : public TEXLClntFamily {
  ZK_CLASS(TEXLClnt2TRNFE, TEXLClntFamily)
 public:
  TEXLClnt2TRNFE(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                 int X = 0, int Y = 0, int Z = 0)
      : TEXLClntFamily(kClnt2TRNFE, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

// The text of a price as the pair keys show it.
std::string ClntPriceText(double Price);
