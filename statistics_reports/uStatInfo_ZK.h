// TStatInfo_ZK: MetricsDesk's service window, the statistical reports of
// the operating centre. It has no master records: it opens on its
// parameters, one page per report, and its factory creates, sets up and
// prepares the report's module itself; the run loop only delivers it.
#pragma once

#include <memory>
#include <string>

#include "ComCtrls.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "ScrollDateTime.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "uItemID.h"
#include "uFormQuestion.h"
#include "uStatInfoTables.h"
#include "uZK_DecorBaseForm.h"

class TStatInfo_ZK : public TZK_DecorBaseForm {
  ZK_CLASS(TStatInfo_ZK, TZK_DecorBaseForm)

 public:
  TStatInfo_ZK(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TStatInfo_ZK() override;

  // --- Parameter pages (those of the reports this build carries) ------------------------------
  TCheckBox* chbFormatSelect;                       // 0
  TRadioGroup* rgCardTrnDayClientFilter;            // 5
  TEditPanel* edpanCardTrnDayClient;
  TSpinEdit* EditNumTrn;
  TCheckBox *chbAllTrn, *CheckBoxReturn, *CheckBoxClient, *CheckBoxResOnly;
  TScrollDateTime* ScrollDateTime2;                 // 12
  TCheckBox* CheckBoxINN;
  TRadioGroup* rgMark;                              // 13
  TDateTimePicker* dtsOnDate;                       // 15
  TRadioGroup* rgCardOrClient;                      // 25
  TEditPanel *edpCardList, *edpClienList, *edpPOS;
  TCheckBox *CheckBoxTotalEmit, *chkShowAlienClient, *chkShowFilial;  // 2
  TRadioGroup* RadioGroupEmit;
  TEditPanel* edpEmit;
  TCheckBox *chkShowOnlyItog, *chkDetailServices;
  TRadioGroup* RadioGroupDebtor;                    // 3
  TCheckBox *chbDebtorsShowManager, *chbDebtorsGroupByClient;
  TCheckBox* chkGroupCln;                           // 18
  TEditPanel* edpClientGroupFull;
  TEdit *nedBeginRange, *nedEndRange;
  TCheckBox *chkBalancesFP, *chbDebitors2SortByClientName, *chbDebitors2NoGroupByClients,
      *chbDebitors2ShowCardStatus, *chbDebitors2NoShowNotWorkingClients, *chbDebitors2SeparateNotWorkClients,
      *chbDebitors2ShowBlockedDate, *chbDebitors2ShowManagerOfClients, *chbDebitors2ShowTotalByReport;
  TOraQuery* oquGroup;
  TEditPanel* edpnlTurnOverByCategoryPOSList;       // 22
  TEditPanel* edtpnlFormQuestion;                   // 10
  TCheckBox* chkShowExcelChart;
  TEditPanel* edpAnswerQuestion;                    // 17
  TRadioGroup* rgOrder;
  TEditPanel* edpClnNotRepQuestion;                 // 20
  TEdit* edClnNotRepAnswer;
  TQuestionChoice FormQuestionChoice, AnswerQuestionChoice, NoReportQuestionChoice;
  TDateTimePicker *dtsDateOf, *dtpDateBegin;        // 27
  TCheckBox* chkUseDateBegin;
  TSpinEdit* sedPeriodLength;
  TComboBox* cbxPeriodMeasurement;
  // dtpDateBegin from the date, the length and the unit.
  void RecalcDateBegin();
  TDateTime DateBeginLimit;  // the latest date dtpDateBegin may take
  TCheckBox* CheckBoxGroup;                         // 4
  TDateTimePicker *dtsDateNotService, *dtpDistributedDate;  // 7
  TCheckBox* CheckBoxGroupClient;
  TCheckBox* CheckBoxDetailEmit;                    // 8
  TCheckBox* chkWithAccountCorrect;                 // 9
  TCheckBox* cbBeginCardPeriod;                     // 24
  TScrollDateTime* scrdtBeginCardPeriod;
  TRadioGroup* rgOnlCardHist;                       // 28
  TEditPanel *edtOnlCards, *edtOnlClients;
  TEditPanel* edpanClients;                         // 30
  TRadioGroup* rgQueryType;
  TSpinEdit *seSamePos, *seDifPos;
  TOraStoredProc* ospCheckOnline;

  TDBItemList* TrnDayClientList() const { return FTrnDayClients.get(); }
  TDBItemList* CorrectCardList() const { return FCorrectCards.get(); }
  TDBItemList* CorrectClientList() const { return FCorrectClients.get(); }
  TDBItemList* CorrectOutletList() const { return FCorrectOutlets.get(); }
  TDBItemList* CategoryOutletList() const { return FCategoryOutlets.get(); }
  TDBItemList* IssuerList() const { return FIssuers.get(); }
  TDBItemList* ClientGroupList() const { return FClientGroups.get(); }
  // X$TEMP_SECONDARY_ID under C$_REP_STAT_ID_GROUP: the picked client
  // groups, or every group when the list stands for all.
  void LoadClientGroupsToTempTable();
  TDBItemList* OnlineCardList() const { return FOnlineCards.get(); }
  TDBItemList* OnlineClientList() const { return FOnlineClients.get(); }
  TDBItemList* SuspiciousClientList() const { return FSuspiciousClients.get(); }

  bool IsOnlineMode();
  // Writes a picked list into a temporary id table under the value of the
  // package variable VariableName (mode 0 X$TEMP_SECONDARY_ID, 1 X$TEMP_ID).
  void LoadSelectionToTempTable(TDBItemList& List, int KeyIndex1, int KeyIndex2, const std::string& VariableName,
                                int Mode);

  // --- Overrides --------------------------------------------------------------------------------
  TDataSet* GetReportDataSet(TDataSet*, bool) override { return nullptr; }
  bool HasCheckedRecords() override { return true; }
  void SetParamPage(int Index) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void RepItemBoxClick(TObject* Sender);

 private:
  void CreateParamPages();
  void ClearKey(const std::string& VariableName, int Mode);

  std::unique_ptr<TDBItemList> FTrnDayClients, FCorrectCards, FCorrectClients, FCorrectOutlets;
  std::unique_ptr<TDBItemList> FOnlineCards, FOnlineClients, FSuspiciousClients, FClientGroups, FIssuers, FCategoryOutlets;
};
