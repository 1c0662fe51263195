// "Акт сдачи-приема смарт-карт и радиометок": per client an act of the
// cards with their purses, PIN protection and RFID request attributes and,
// when asked for, one line per RFID tag bound to a card (its number, week
// days, hours and tank volume). One page per client, found by the client's
// key; the page breaks after the client footer's last row.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"
#include "uAcceptanceReport.h"

class TdmAcceptanceReportRFID : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmAcceptanceReportRFID, TEXLBaseCardReportDM)

 public:
  TdmAcceptanceReportRFID(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  // "+" when Days has exactly 7 characters and "1" at Position (1 Monday).
  static std::string DayMark(int Position, const std::string& Days);
  // "hh:mm-hh:mm" of a tag; a missing time is 00:00.
  static std::string TagTime(const Variant& From, const Variant& To);

  bool ShowPinProtect = false;
  bool ShowRFIDFlag = false;
  bool ShowRFIDTimeRestrict = false;
  TOraStoredProc* ospAcceptanceReportRFID;
  TOraStoredProc* ospGetRFIDRestrictions;
  TOraStoredProc* ospEmitentInfo;
  TEXLReport* exlrepMain;
  TCardActRules Rules;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospAcceptanceReportRFID; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrepMainBeforeBuild();
};
