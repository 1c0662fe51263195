/*
 * Fills two kinds of outlet reports: the history of service prices at terminals, and the issuers
 * locked there. In each, CountItem runs one procedure per checked outlet and appends its rows to
 * DS, and Prepare adds the legend texts after the base class has done its part. The locked issuers
 * come in two layouts that share CountItem and Prepare: the constructor with the bool sets
 * FByTerminal and builds fields and bands for a list by terminal. TdmEXLPOSLockedEmitentsOnTerm is
 * that second layout with its own template sheet.
 */
#include "uEXLPOSTariffHistory.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Routine is the bare name inside the package. The report passed as Owner owns the procedure and
// frees it.
TOraStoredProc* NewProc(TComponent* Owner, const char* Name, const char* Routine) {
  auto* p = new TOraStoredProc(Owner);
  p->SetName(Name);
  p->SetStoredProcName(std::string("OWNER.POS_BALANCE_PACK.") + Routine);
  return p;
}

}  // namespace

// --- Report 16 ----------------------------------------------------------------------------------------

TdmEXLPOSTariffHistory::TdmEXLPOSTariffHistory(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spPOSTariffHistory = NewProc(this, "spPOSTariffHistory", "GET_HIST_POS_TARIF");
  // CountItem fills the first five fields by position, so they must stay in this order at the
  // front; it leaves the rest null.
  AddField(DS, "POS", ftString, 255);
  AddField(DS, "TERMINAL", ftString, 255);
  // A required field makes Post fail on null. CountItem reads the price with AsFloat, so a null
  // price arrives as 0 and the row is accepted.
  AddField(DS, "SERVICE", ftString, 255)->Required = true;
  AddField(DS, "PRICE", ftFloat)->Required = true;
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "SERVICE_NAME", ftString, 255);
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 120);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  // By their rows the groups nest as outlet, terminal, service: headers in 9, 10 and 11, the
  // detail in 12, and footers in 13, 14 and 15 from the inside out.
  AddGroup(1, "A9:G9", "POS", "A15:G15");
  AddGroup(3, "A10:G10", "TERMINAL", "A14:G14");
  AddGroup(2, "A11:G11", "SERVICE", "A13:G13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:G12");
  exlrptMain->Bands().Add(xlrbtSummary, "A16:G25");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("F12", "", 2); };
}

void TdmEXLPOSTariffHistory::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("TariffTerminalHistory");
  SetDictField("DateOfReport", "");
  // Blank until Prepare picks the caption for outlets or outlet groups.
  SetDictField("abrPOS", "");
}

void TdmEXLPOSTariffHistory::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TdmEXLPOSTariffHistory::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = spPOSTariffHistory;
  proc->Close();
  proc->ParamByName("P_EMITENT_ID")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("P_FILIAL_ID")->SetAsFloat(Item->Keys[1].AsInteger());
  proc->ParamByName("P_POS_ID")->SetAsFloat(Item->Keys[2].AsInteger());
  proc->ParamByName("P_FLAG")->SetAsFloat(IncTarif ? 1 : 0);
  proc->ParamByName("P_TRM_SRV")->SetAsFloat(TrmService ? 1 : 0);
  proc->Open();
  // DATEOF is passed as a Variant, so a missing date stays null instead of becoming a zero date.
  // The item's name is the group key, and an outlet without records adds nothing.
  for (proc->First(); !proc->Eof(); proc->Next())
    DS->AppendRecord({Item->Name, proc->FieldByName("terminal")->AsString(), proc->FieldByName("service")->AsString(),
                      proc->FieldByName("price")->AsFloat(), proc->FieldByName("DATEOF")->Value()});
}

void TdmEXLPOSTariffHistory::Prepare() {
  TEXLBasePOSZKRepDM::Prepare();
  SetDictField("SummaryDataInfo1", TranslateAplText(rrstrSymbols) + ":");
  SetDictField("SummaryDataInfo2", TranslateAplText(rrstr_smb_TRM) + ";");
  SetDictField("SummaryDataInfo3", TranslateAplText(ByGroup ? rrstr_smb_POSGroup : rrstr_smb_POS) + ";");
  // The heading follows ByGroup in the same way as the legend line above it.
  SetDictField("abrPOS", TranslateAplText(ByGroup ? rrstrPOSGroup : rstr_abr_POS));
}

// --- Report 20 ----------------------------------------------------------------------------------------

TdmEXLPOSLockedEmitents::TdmEXLPOSLockedEmitents(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospLockedEmitents = NewProc(this, "ospLockedEmitents", "LOCKED_EMITENTS_ON_TERM");
  // The first three fields are the ones CountItem fills in this layout, in the order it gives
  // them.
  AddField(DS, "pos_name", ftString, 255);
  AddField(DS, "adress", ftString, 255);
  AddField(DS, "EMITENT_NAME", ftString, 120);
  AddField(DS, "SERVICE_NAME", ftString, 255);
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E7");
  AddGroup(1, "A9:E9", "pos_name", "A12:E12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:E11");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:E24");
  // For outlet groups column C is removed. B7 lies to the left of it, so its heading keeps its
  // place.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetRangeValues("B7", TranslateAplText(ByGroup ? rrstrPOSGroup : rstr_abr_POS));
    if (ByGroup) DeleteColumn("C");
  };
}

// The bool only selects this constructor; its value is not read. The first six fields match the
// values CountItem appends when FByTerminal is set. No OnBeforeBuild handler is attached here, so
// column C stays for outlet groups too.
TdmEXLPOSLockedEmitents::TdmEXLPOSLockedEmitents(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                                 TDataSet* ADataSet, bool)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, 0, 0, 0), FByTerminal(true) {
  ospLockedEmitents = NewProc(this, "ospLockedEmitentsOnTerm", "LOCKED_EMITENTS_ON_TERM");
  AddField(DS, "pos_name", ftString, 255);
  AddField(DS, "adress", ftString, 255);
  AddField(DS, "terminal_id", ftInteger);
  AddField(DS, "TERMINAL_COND", ftString, 11);
  AddField(DS, "CLIENT_COND", ftString, 10);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "ID", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 255);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E7");
  AddGroup(1, "A9:E9", "pos_name", "A15:E15");
  // The terminal group lies inside the outlet group: headers in rows 9 and 11, the detail in 13,
  // footers in 14 and 15.
  AddGroup(2, "A11:E11", "terminal_id", "A14:E14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:E13");
  exlrptMain->Bands().Add(xlrbtSummary, "A16:E26");
}

void TdmEXLPOSLockedEmitents::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("LockedEmitents");
  SetDictField("DateOfReport", "");
}

void TdmEXLPOSLockedEmitents::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10});
}

// An issuer appears once per outlet (or outlet and terminal), however many
// rows the procedure gives for it.
void TdmEXLPOSLockedEmitents::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = ospLockedEmitents;
  proc->Close();
  proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
  proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
  // Both options are passed on as they stand, without the conversion to 1 or 0 used for the flags
  // of the tariff report.
  proc->ParamByName("IN_WORK_ONLY")->SetAsFloat(InWorkOnly);
  proc->ParamByName("IN_ONE_TERM")->SetAsFloat(InOneTerm);
  proc->Open();
  // Used both as a column of the row and, in the layout without terminals, as part of the key that
  // finds repeats.
  const Variant address = Item->Keys[4];
  for (proc->First(); !proc->Eof(); proc->Next()) {
    const std::string emitent = proc->FieldByName("emitent_name")->AsString();
    if (FByTerminal) {
      const Variant terminal = proc->FieldByName("terminal_id")->Value();
      // If an issuer comes back for terminals 1, 1 and 2 of an outlet, the second record is
      // skipped and two rows remain. The conditions shown are those of the first record for each
      // terminal.
      if (DS->Locate("pos_name;EMITENT_NAME;terminal_id", VarArrayOf({Item->Name, emitent, terminal}))) continue;
      DS->AppendRecord({Item->Name, address, terminal, proc->FieldByName("terminal_cond")->AsString(),
                        proc->FieldByName("client_cond")->AsString(), emitent});
    } else {
      // The same three records give a single row here. The address in the key keeps outlets with
      // equal names but different addresses apart.
      if (DS->Locate("pos_name;EMITENT_NAME;adress", VarArrayOf({Item->Name, emitent, address}))) continue;
      DS->AppendRecord({Item->Name, address, emitent});
    }
  }
}

void TdmEXLPOSLockedEmitents::Prepare() {
  TEXLBasePOSZKRepDM::Prepare();
  SetDictField("SummaryDataInfo1", TranslateAplText(rrstrSymbols) + ":");
  // The legend names the outlet or the outlet group, matching what one item of the report stands
  // for.
  SetDictField("SummaryDataInfo2", TranslateAplText(ByGroup ? rrstr_smb_POSGroup : rrstr_smb_POS) + ";");
  SetDictField("SummaryDataInfo3", TranslateAplText(rrstr_smb_Emitent) + ";");
}

// The three ints are accepted but not passed on; the constructor chosen by true gives the base
// class zeros.
TdmEXLPOSLockedEmitentsOnTerm::TdmEXLPOSLockedEmitentsOnTerm(TComponent* AOwner, TOraSession* ASession,
                                                             const std::string& ASchema, TDataSet* ADataSet, int, int,
                                                             int)
    : TdmEXLPOSLockedEmitents(AOwner, ASession, ASchema, ADataSet, true) {}

void TdmEXLPOSLockedEmitentsOnTerm::AfterCreate() {
  EXLReport = exlrptMain;
  // Goes straight to the common base class, past the direct parent, whose AfterCreate would select
  // the LockedEmitents sheet. The band rows set for this layout belong to the sheet named below.
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("LockedEmitentsOnTerm");
  SetDictField("DateOfReport", "");
}
