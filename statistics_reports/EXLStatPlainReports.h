// The plain statistical reports that came after the first build: each runs
// its routine of STAT_PACK and copies the rows into DS (TEXLStatPlainDM).
#pragma once

#include "EXLBaseStatInfoReport.h"

#define ZK_STAT_PLAIN_CTOR(Class)                                                                             \
  Class(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0, \
        int Y = 0, int Z = 0)

// Report 1, "Остатки на проблемных счетах".
class TEXLProblemScores : public TEXLStatPlainDM {
  ZK_CLASS(TEXLProblemScores, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLProblemScores);
  // "ИНН: …  адрес: …  паспорт: …", each part only when it is not empty.
  static std::string Accessories(const std::string& Inn, const std::string& Address, const std::string& Passport);

 protected:
  void AddResFields() override;
  void Prepare() override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 4, "Карты в черном списке".
class TEXLCardsInBlackList : public TEXLStatPlainDM {
  ZK_CLASS(TEXLCardsInBlackList, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLCardsInBlackList);
  void AfterCreate() override;
  bool ShowClientGroup = false;

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 7, "Не обслуживавшиеся карты".
class TEXLCardService : public TEXLStatPlainDM {
  ZK_CLASS(TEXLCardService, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLCardService);
  void AfterCreate() override;
  TDateTime NotServicedSince = 0, IssuedBefore = 0;
  bool ShowClientGroup = false;

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
};

// Report 8, "Текущая статистика ЧС на терминалах": the rows of three
// routines, the card, firm and issuer black lists of the terminals.
class TEXLBlackList : public TEXLStatPlainDM {
  ZK_CLASS(TEXLBlackList, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLBlackList);
  bool DetailByIssuer = false;
  TOraStoredProc *ospCardBL, *ospFirmBL, *ospEmitBL;

 protected:
  void AddResFields() override;
  void Prepare() override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

// Report 9, "Статистика по счетам".
class TEXLTrnAccount : public TEXLStatPlainDM {
  ZK_CLASS(TEXLTrnAccount, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLTrnAccount);
  bool WithAccountCorrection = false;

 protected:
  void AddResFields() override;
  void Prepare() override;
  void SetParams(TOraStoredProc* Proc) override;
  void BeforeBuild() override;
};

// Report 11, "Накопленные бонусы": one number, the function's result.
class TdmEXLBonusInSystem : public TEXLStatPlainDM {
  ZK_CLASS(TdmEXLBonusInSystem, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TdmEXLBonusInSystem);

 protected:
  void AddResFields() override;
  void Prepare() override;
  void BeforeBuild() override;
};

// Report 14, "Блокировки карт".
class TEXLStatLocksCard : public TEXLStatPlainDM {
  ZK_CLASS(TEXLStatLocksCard, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLStatLocksCard);
  void AfterCreate() override;
  int LockCount = 0, UnLockCount = 0;

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 21, "Фирмы в ЧС".
class TdmexlFirmsInStopList : public TEXLStatPlainDM {
  ZK_CLASS(TdmexlFirmsInStopList, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TdmexlFirmsInStopList);

 protected:
  void AddResFields() override;
};

// Report 23, "Остатки на проблемных счетах-2".
class TEXLProblemScores_2 : public TEXLStatPlainDM {
  ZK_CLASS(TEXLProblemScores_2, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLProblemScores_2);
  void AfterCreate() override;

 protected:
  void AddResFields() override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 24, "Договора клиентов с истекающим сроком действия".
class TEXLReportByContract : public TEXLStatPlainDM {
  ZK_CLASS(TEXLReportByContract, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLReportByContract);
  void AfterCreate() override;
  bool UseStartPeriod = false;
  TDateTime StartFrom = 0, StartTo = 0;

 protected:
  void AddResFields() override;
  void Prepare() override;
  void SetParams(TOraStoredProc* Proc) override;
  void BeforeBuild() override;
};

// Report 25, "Транзакции для корректировки".
class TEXLTrnCorrect : public TEXLStatPlainDM {
  ZK_CLASS(TEXLTrnCorrect, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLTrnCorrect);

 protected:
  void AddResFields() override;
  void Prepare() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 26, "Карты с отрицательными остатками по кошелькам ЭК/ЭКФЦ".
class TfrmEXLStatTtrnBlncMinus : public TEXLStatPlainDM {
  ZK_CLASS(TfrmEXLStatTtrnBlncMinus, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TfrmEXLStatTtrnBlncMinus);

 protected:
  void AddResFields() override;
  void Prepare() override;
  void SetParams(TOraStoredProc* Proc) override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

// Report 28, "История изменения online-карт": always the whole time range.
class TEXLOnlineCardHistory : public TEXLStatPlainDM {
  ZK_CLASS(TEXLOnlineCardHistory, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLOnlineCardHistory);

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
  std::vector<int> FHeaderRows;
};

// Report 30, "Анализ непродуктивной частоты использования карт".
class TEXLSuspiciousTrns : public TEXLStatPlainDM {
  ZK_CLASS(TEXLSuspiciousTrns, TEXLStatPlainDM)
 public:
  ZK_STAT_PLAIN_CTOR(TEXLSuspiciousTrns);
  int QueryType = 2, SamePosHours = 0, DiffPosHours = 0;

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
