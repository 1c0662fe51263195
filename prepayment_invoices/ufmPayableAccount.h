// TfmPayableAccount: AdvanceDesk's service window. Three object lists
// (clients, client groups with their members, invoices), the filters,
// colours and legends over them, the rights, the invoice actions and the
// per-client locks that guard every change of a client's invoices.
//
// Every action that changes a client's invoices takes the client's lock in
// one step (taken or refused) and releases what it took on every way out;
// the invoice work of one action is one transaction of the window's
// session, committed or rolled back once (TClientLocks commits the locks
// apart). Reports 0 to 3 do their work in the report factory and deliver
// their documents themselves; report 4, the register, is a report module.
#pragma once

#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "Timers.h"
#include "VexaControls.h"
#include "uDlgBaseForm.h"
#include "uPayableTables.h"
#include "uZK_DecorBaseForm.h"

class TClientDataSet;
class TClientLocks;
class TfmPayableWizard;
class TTaxDocuments;
class TdmexlReportGenerate;

enum TPayMode { mCln, mGrpCln, mPay };

// The payment-date dialog of a tax invoice.
class TfmToPay : public TDlgBaseForm {
  ZK_CLASS(TfmToPay, TDlgBaseForm)

 public:
  TfmToPay(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  TLabel* lblDate;  // "Дата оплаты"
  TDateTimePicker* dtpDate;
};

class TfmPayableAccount : public TZK_DecorBaseForm {
  ZK_CLASS(TfmPayableAccount, TZK_DecorBaseForm)

 public:
  TfmPayableAccount(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TfmPayableAccount() override;

  // --- Object pages -----------------------------------------------------------------------------
  TPageControl* pcObjects;
  TTabSheet *tsClients, *tsGroups, *tsPay;
  TDBGrid *grdClient, *grdClientGroup, *grdClientOfGroup, *grdPayable;
  TDataSource *dsClient, *dsClientGroup, *dsClientOfGroup, *dsPayable;
  TMemo *memGroupInfo, *memPayableInfo;
  // A change of the current invoice or group restarts its timer; the box
  // shows the new row when the timer runs out (400 ms), so that scrolling
  // through the list does not fill the box at every row.
  TTimer *tmrPayableInfo, *tmrGroupInfo;
  // Filters.
  TRadioGroup* rgClients;  // "Фирмы", "Частные лица", "Все"
  TGroupBox* gbFirmType;
  TCheckBox *chkTypeClient, *chkTypeConsignee, *chkTypeBuyer;  // tags 0, 1, 2
  TGroupBox* gbAccountType;                                   // "Тип счета"
  TCheckBox *chkAmount, *chkPeriod, *chkSubject, *chkContract;
  TGroupBox* gbInvoice;  // "Счет-фактура"
  TCheckBox *chkInvoiceCreated, *chkInvoiceNotCreated;
  // Parameter pages.
  TLabel* lblNoParams;  // on the first page
  TTabSheet *tsInvoice, *tsPayableRegister;
  TCheckBox *chkCreateInvoice, *chkHideGoodsSeller, *chkShowAccountType;
  TVexaMaskEdit* edtNextInvoiceNumber;
  TVexaDateTimePicker* dtpInvoiceDate;

  // --- Actions (by name also from the console) -----------------------------------------------
  TAction *actPayableAdd, *actPayableEdit, *actPayableDel, *actPBLInvoiceDel, *actInvoiceDel, *actPayableView,
      *actToPay, *actPayment, *actSynchronize, *acPBLServices, *actSelByGroup;
  // Client groups and their members.
  TAction *actClientGroupCreation, *actClientGroupUpdating, *actClientGroupDel, *actGroupClientIns,
      *actAddClientToGroup, *actGroupClientAllAdd, *actGroupClientDel, *actGroupClientAllDel;

  // --- Data sets ------------------------------------------------------------------------------------
  TOraQuery *qryClient, *qryClientGroup, *qryClientOfGroup;  // OraQuery1: the invoices
  TOraQuery* qryPayablePayment;
  TOraQuery *qryAmountSelling, *qrySellingForPeriod, *qrySelling;
  TOraPackage* opPayable;
  TOraPackage* opBglPack;

  // --- State ------------------------------------------------------------------------------------
  TPayMode PayMode() const { return FPayMode; }
  void SetPayMode(TPayMode Value);
  bool Access(int Right) const { return FAccess[Right - 1]; }
  bool ClientMode() const { return FClientMode; }
  double OwnUserID() const { return FOwnUserID; }
  double OwnSessionID() const { return FOwnSessionID; }
  TClientLocks* Locks() const { return FLocks.get(); }
  bool ViewOnDblClick = false;

  // The row colour of the current record of a list (clients, members,
  // invoices): silver for a client another user or session locked, else
  // by the invoice kind; clNone for no colour of its own.
  TColor RowColor(TDataSet* DataSet) const;
  // The invoice term of the filter (invoices tab only).
  std::string InvoiceTerm() const;

  // --- Overrides --------------------------------------------------------------------------------
  void RegisterAccessFuncs() override;
  bool HasCheckedRecords() override;
  std::string GetTypeFilter() override;
  void ApplyFilter() override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  void SetParamPage(int Index) override;
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllChecked) override;
  bool RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) override;
  bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) override;
  void RunReports() override;

  // --- Reports ----------------------------------------------------------------------------------
  // The rows a report runs on (a copy of the window's rows).
  TClientDataSet* ReportCopy() const { return FReportCopy; }
  // The invoices of one bulk creation over the report copy; the result lines.
  std::vector<std::string> CreateInvoices();
  // Delivers the invoice document of an invoice by the output mode (shown,
  // saved, or saved and queued for e-mail); False when there is none.
  // Stored is the module that has just stored the document (it is read back
  // there, not made anew); Row is the invoice's row when it is not looked up
  // in the invoice list.
  bool DeliverInvoiceDocument(int PayableID, uint8_t AccountType, TdmexlReportGenerate* Stored = nullptr,
                              TDataSet* Row = nullptr);
  // Reports 1 to 3 over the report copy.
  void OutputDocuments(int ReportIndex);
  // The summary of the result lists (then emptied).
  std::string TakeSummary(bool BulkConfirmed);
  // The run state (exposed for the tests).
  int CallCounter() const { return FCallCounter; }
  bool BulkConfirmed() const { return FBulk.Confirmed; }
  struct TResultLists {
    std::vector<std::string> Created, NotCreated, NoData, Saved, SavedAddresses, NoAddress;
  } Results_;

  // --- Handlers ---------------------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void pcObjectsChange(TObject* Sender);
  void actPayableAddExecute(TObject* Sender);
  void actPayableEditExecute(TObject* Sender);
  void DeleteInvoices(int InvoiceDel);
  void actPayableViewExecute(TObject* Sender);
  void actToPayExecute(TObject* Sender);
  void actPaymentExecute(TObject* Sender);
  void actSynchronizeExecute(TObject* Sender);
  void acPBLServicesExecute(TObject* Sender);
  void grdPayableDblClick(TObject* Sender);
  // Enabling of the invoice actions from the rights and the current invoice.
  void UpdatePayableActions();
  // Enabling of the group actions from right 8, the current group and its members.
  void UpdateGroupActions();
  // The information box of the current group (empty for group 0).
  void ShowGroupInfo();
  // The invoice's commentary in its information box.
  void ShowPayableInfo();
  bool FreeClients() const { return FFreeClients; }

 protected:
  void LoadCaptions() override;

 private:
  void CreateDataSets();
  void CreatePages();
  void CreateActions();
  void CreateGroupActions();
  // Runs one group action as one transaction: committed when Work reports a
  // change, else rolled back; rolled back on failure. Then the group list is
  // read again and the group Locate located.
  void RunGroupAction(const std::function<bool()>& Work, const std::function<Variant()>& Locate, bool Members);
  void RefreshGroups(const Variant& GroupID);
  double CurrentGroupID() const;
  void ShowMembership();
  void CreateParamPages();
  void ClientCalcFields(TDataSet* DataSet);
  void PayableCalcFields(TDataSet* DataSet);
  void UpdateReportAvailability();
  void ApplyFirmTypeFragment();
  void RefreshPayable(const char* LocateField, const Variant& Value);
  // The invoice dialog filled from the current invoice (edit and view).
  void FillWizard(TfmPayableWizard* Wizard, bool ForView);
  // Builds and stores the invoice's document: False when the invoice has
  // no lines. The module is handed over in Kept when asked for (the caller
  // frees it), else freed.
  bool StoreDocument(int PayableID, uint8_t AccountType, TdmexlReportGenerate** Kept = nullptr);
  // The invoice's row as the invoice list has it (its marks and filter),
  // read alone.
  std::unique_ptr<TOraQuery> OpenPayableRow(double PayableID);
  void Notify(const std::string& Text) { ShowMessageKind(Text, mkNotification); }
  void Warn(const std::string& Text) { ShowMessageKind(Text, mkConfirmation); }
  void StartWork();

  TPayMode FPayMode = mCln;
  bool FAccess[PayableAccessCount] = {true, true, true, true, true, true, true, true};
  bool FClientMode = true;
  double FOwnUserID = 0, FOwnSessionID = 0;
  bool FFreeClients = false;
  bool FDivideClient = false;
  std::string FFirmTypeFragment;
  int FTaxInvoiceCounter = 0;
  std::unique_ptr<TClientLocks> FLocks;
  TClientDataSet* FReportCopy = nullptr;
  TRepCaptionItem* FCurrentItem = nullptr;
  int FCallCounter = 0;
  bool FDifferencePending = true;
  bool FMailPending = true;
  struct TBulk {
    bool Shown = false, Confirmed = false;
    TDateTime Begin = 0, End = 0;
    uint8_t Kind = 1;
    int UseContract = 0, Service = 0;
    std::string Amount;
  } FBulk;
  void ResetRun();
  // Writes a recreation choice of the run (a PayableID below 0 clears them).
  void WriteChoice(double PayableID, int Choice);
  void CopyRow(TDataSet* Source, bool LockRow);
  std::string DocumentFolder(const std::string& Address, bool& Failed);
  void SaveOrQueue(const std::string& FileName, const std::function<bool(const std::string&)>& Save);
};
