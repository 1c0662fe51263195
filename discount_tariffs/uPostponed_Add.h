// TfmPostponed_Add: the postponed top-ups window. Clients, or the clients
// of client groups, are the master records; report 0 "ОП клиентов" lists their postponed top-ups
// (TEXLSleppingTask), report 1 "Формирование ОП" creates them card by card
// in TfmSelectCardsClient and, on request, reports what was created. Report
// 1 needs the service's right 1.
#pragma once

#include <string>

#include "ComCtrls.h"
#include "DBClient.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uZK_DecorBaseForm.h"

class TfmPostponed_Add : public TZK_DecorBaseForm {
  ZK_CLASS(TfmPostponed_Add, TZK_DecorBaseForm)

 public:
  TfmPostponed_Add(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TfmPostponed_Add() override;

  TPageControl* pcClients;
  TTabSheet *tsClients, *tsGroups;  // "Клиенты", "Группы клиентов"
  TDBGrid *grdClients, *grdGroups, *grdMembers;
  TDataSource *dsClients, *dsGroups, *dsMembers;
  TOraQuery *qGroups, *qMembers;  // the client groups (marked); the clients of the current group
  TGroupBox* gbFirmType;          // "Тип фирмы", kept between sessions
  TCheckBox *chkTypeClient, *chkTypeConsignee, *chkTypeBuyer;  // 0, 1, 2
  TActionList* alPostponed;
  TAction* actSelectByGroup;  // "Выделить по группе клиентов"
  TRadioGroup* rgClientKind;   // "Клиенты": "Фирмы", "Частные лица"
  TRadioGroup* rgClientState;  // "Состояние клиентов": "В работе", "Не в работе", "Все"
  TClientDataSet* cdsReport;
  TTabSheet *tsOP, *tsCreation;
  TRadioGroup* rgDeadline;  // "Все ОП", "Не просроченные", "Просроченные"
  TCheckBox *chkGenerated, *chkSent, *chkRealized, *chkReturned;
  TDateTimePicker *dtpFrom, *dtpTo;  // "Период действия ОП"
  TCheckBox* chkCreationReport;      // "Выводить отчет по ОП"
  TCheckBox* chkSplitClients;        // "Разделять клиентов"

  bool CreationAllowed() const { return FCreationAllowed; }
  int GetClientKind() const { return rgClientKind->ItemIndex() == 0 ? 1 : 0; }

  bool GroupsPage() const { return pcClients->ActivePage() == tsGroups; }
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllRows) override;
  bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) override;
  bool HasCheckedRecords() override;
  void ApplyFilter() override;
  void PageChange();
  // The members follow the current group (reloaded when its ID or WHO changed).
  void FollowGroup();
  // The firm-type term of the checked boxes ("(CLIENTTYPE = 123)", a type
  // no client has, when none is), preceded by " AND " after Filter.
  std::string FirmTypeTerm(const std::string& Filter) const;
  // The folder and file of a saved report: a client's subfolder and name
  // part (its contract or its name, cleaned) when one client is reported,
  // preceded by the period end when the settings ask for the date.
  std::string GetReportFileName(int ItemIndex) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  std::string GetNoRecordCaption() override;
  std::string GetStateFilter() override;
  std::string GetTypeFilter() override;
  void SetParamPage(int Index) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  // The report list: "Формирование ОП" in red bold.
  void DrawReportItem(int Index, const TRect& Rect, TOwnerDrawState State);

 protected:
  void RegisterAccessFuncs() override;

 private:
  bool OneCheckedClient();
  void ApplyFirmType();
  IEXLReportDMPtr NewTopUpsReport(TRepCaptionItem* Item, TDateTime Begin, TDateTime End);
  bool FCreationAllowed = false;
  std::string FFirmTypeTerm;  // the firm-type term last appended to the clients' filter
};
