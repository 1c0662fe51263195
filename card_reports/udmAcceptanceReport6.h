// Act 6, "Акт приема-сдачи смарт-карт-6": the numbered act. Every build
// draws a new act number of the centre (CARDS_PACK.GET_ACT_NUM); the
// delivered workbook is journalled with the client, the number of cards,
// the goods invoice and a comment (CARDS_PACK.ADD_ACT_FILE, the workbook as
// a BLOB) before the delivery counts as done, in every output mode:
//   - shown or printed: built into a file created exclusively in this
//     run's private temporary folder, journalled, then shown or printed;
//   - saved or queued for e-mail: saved by the window, then journalled.
// A failed store fails the report (a saved file is removed again). An act
// without data draws no number and stores nothing. An act is made out to
// one client: a selection of cards of several clients is refused.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"
#include "uAcceptanceReport.h"

class TdmAcceptanceReport6 : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmAcceptanceReport6, TEXLBaseCardReportDM)

 public:
  TdmAcceptanceReport6(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  void Show() override;
  bool ShowInSeries(int AIndex, int ACount) override;

  void SetOutputMode(int Value) { OutputMode = Value; }
  void SetActFileName(const std::string& Value) { ActFileName = Value; }
  void SetGoodsInvoiceNum(const std::string& Value) { GoodsInvoiceNum = Trim(Value); }
  void SetGoodsInvoiceDate(TDateTime Value) { GoodsInvoiceDate = Value; }
  void SetJournalComment(const std::string& Value) { JournalComment = Value; }

  int GetActNumber();
  // Journals the act with the file's content; raises when it cannot (the
  // journal entry rolled back).
  void StoreActFile(const std::string& File, const std::string& ReportFileName);
  std::string GetGoodsInvoiceText() const;

  int OutputMode = 0;
  std::string ActFileName;
  std::string GoodsInvoiceNum;
  TDateTime GoodsInvoiceDate;
  std::string JournalComment;
  int CardCount = 0;
  int ActClientID = -1;
  int ActClientWho = -1;
  int ActNumber = 0;
  double ActCardPrice = 0;
  std::string LastContract;  // DOGOVOR_CLIENT of the last card read

  TOraStoredProc* ospAcceptanceReport;
  TOraStoredProc* ospEmitentInfo;
  TOraStoredProc* ospGetActNumber;
  TOraStoredProc* ospAddAct6File;
  TOraStoredProc* ospGetClientInfo;
  TEXLReport* exlrptMain;
  TCardActRules Rules;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospAcceptanceReport; }
  bool DoSave() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild();
  bool exlrptMainGetFieldValue(const std::string& FieldName, Variant& Value);
  bool ShowAct();
  std::string Issuer(const char* Field);
  std::string Buyer(const char* Field);
};
