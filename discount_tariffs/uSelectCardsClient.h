// TfmSelectCardsClient: "Формирование ОП". For the clients of a run it asks
// OP_PACK for their cards with postponed top-ups due for the period, lists
// them with what was created already, and creates the top-ups of the cards
// the operator marks, one card at a time in the order chosen, each with a
// validity period, committing after each card. The package recomputes what
// is still due under its lock, so a card another operator served meanwhile
// is not served twice; such cards are listed as skipped.
//
// Without a screen the operator marks cards through edtMark: graphic
// numbers joined by "," ("*" every card shown).
#pragma once

#include <string>
#include <vector>

#include "ComCtrls.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uSelectBaseFrm.h"

class TfmSelectCardsClient : public TSelectBaseFrm {
  ZK_CLASS(TfmSelectCardsClient, TSelectBaseFrm)

 public:
  TfmSelectCardsClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TDBGrid* grdCards;
  TRadioGroup* rgSelection;  // "Выбор": "Выделенные", "Невыделенные", "Все"
  TRadioGroup* rgOPState;    // "ОП карты": "Сформировано", "Не сформировано", "Все"
  TDateTimePicker *dtpFrom, *dtpTo;  // "Период действия ОП"
  TRadioGroup* rgOrder;      // "В порядке"
  TCheckBox* chkCurrentOnly;  // "Только по текущей записи"
  TLabel* lblPeriod;  // the period of the servicings
  TLabel* lblBalance;
  TEdit* edtBalance;
  TEdit* edtMark;
  TButton *btnClose, *btnCreate;
  TOraQuery* oqBalance;
  TPanel* pnlTop;  // the period of the servicings; money green, or the caption colour for one card
  TPanel *pnlLegendCreated, *pnlLegendNoFunds;  // "Условные обозначения"

  // A card's row: fully created green, more than due red, a client
  // without funds grey whatever the amounts, else the window colour.
  static TColor CardRowColor(double Made, double Due, int NoFunds);
  // The balance: positive the window colour, negative red, zero grey.
  static TColor BalanceColor(double Balance);

  TDateTime PeriodBegin = 0, PeriodEnd = 0;
  int Who = 1;
  // The cards the last creation found nothing due for.
  std::vector<std::string> Skipped;

  void InitObjects() override { SetCurrentDataSet(OraQuery1); }
  void ApplyFilter();
  void ApplyOrder();
  void CreateOP();
  void MarkRows(const std::string& Keys);
  void FormShow(TObject* Sender) override;

 private:
  void ShowBalance();
  void DrawCardCell(const TRect& Rect, TGridDrawState State);
  Variant FBalanceClient, FBalanceWho;  // whose balance is shown
};

// Runs the creation for the marked clients of DataSet: false when none of
// their cards has a postponed top-up due (the dialog is not shown).
bool RunCreationOP(TOraSession* Session, const std::string& Schema, TDataSet* DataSet, const std::string& Caption,
                   TDateTime ValidTo, TDateTime ValidFrom, TDateTime PeriodEnd, TDateTime PeriodBegin, int Who);
