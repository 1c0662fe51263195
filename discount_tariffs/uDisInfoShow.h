// TfmDisInfoShow: a client's discounts in a period on three levels: totals
// per service (or per outlet), the servicings of the chosen service (or
// outlet), and under a servicing the discount transactions the compensation
// produced for it. Without a screen the operator expands the current
// servicing with btnExpand.
#pragma once

#include <string>

#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uBaseForm.h"

class TfmDisInfoShow : public TBaseForm {
  ZK_CLASS(TfmDisInfoShow, TBaseForm)

 public:
  TfmDisInfoShow(TOraSession* ASession, const std::string& ASchema);

  TLabel* lblClient;
  TOraStoredProc *spSrv, *spPOS, *spTrnSrv, *spTrnPOS, *spDTrn;
  TDataSource *dsUpper, *dsLower, *dsDTrn;
  TDBGrid *grdUpper, *grdLower, *grdDTrn;
  TLabel* lblTotals;
  TButton *btnExpand, *btnClose;

  bool BySrv = true;
  bool Loading = false;
  // The totals of the upper grid and of the discount grid.
  double TotalBefore = 0, TotalDiscount = 0, TotalAfter = 0;
  double TotalDPrice = 0, TotalDSumPrice = 0;

  TOraStoredProc* Upper() const { return BySrv ? spSrv : spPOS; }
  TOraStoredProc* Lower() const { return BySrv ? spTrnSrv : spTrnPOS; }
  // Loads the servicings of the current upper row (again only when its key changed).
  void LoadDetail();
  // The discount transactions of the current servicing.
  void ExpandTransaction();
  void ComputeTotalsForShow() { ComputeTotals(); }
  // A discount transaction's row by its sign: -1 the info background, 1
  // money green, anything else red.
  static TColor DiscountRowColor(const Variant& Sgn);

 private:
  void ComputeTotals();
  std::string FLowerKey;  // the key of the servicings loaded
};

// Shows a client's discounts in the period: by service or by outlet. An
// end before the begin raises rstr_WrongPeriod; a client without servicings
// in the period gets a notification and no window.
void ShowDiscountInfo(TOraSession* Session, const std::string& Schema, bool BySrv, const std::string& Caption,
                      double ClientID, TDateTime End, TDateTime Begin, int Who);
