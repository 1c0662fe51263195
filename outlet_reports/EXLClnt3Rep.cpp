/*
 * Builds a turnover sheet with one row per client of each outlet or group and the services side by
 * side in ten fixed slots. BeforeFillFields counts the active services and stores their names for
 * the heading, CountItem copies the procedure's rows into DS, and EXLRptMainBeforeBuild cuts the
 * unused service columns from the template. ServiceCount links the first step to the last, and
 * CalcKind decides both the sheet and the column arithmetic.
 */
#include "EXLClnt3Rep.h"

#include "Ora.h"
#include "SysUtils.h"

namespace {

// The order matters: it lays out the value fields of DS in the constructor and the values of each
// record in CountItem, which are matched by position alone.
const char* const ValuePrefixes[] = {"SUMPRICE_L", "AMOUNT_L", "SUMPRICE_", "AMOUNT_"};

}  // namespace

TEXLClnt3::TEXLClnt3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X,
                     int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spBalance2 = new TOraStoredProc(this);
  spBalance2->SetName("spBalance2");
  spBalance2->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_CLIENT_BALANCE_2");
  spActiveServices = new TOraStoredProc(this);
  spActiveServices->SetName("spActiveServices");
  spActiveServices->SetStoredProcName("OWNER.PARAM_PACK.GET_ACTIVE_SERVICES");

  // These fields keep the base from adding its own seven. The common ones stand last, apart from
  // ID, because CountItem fills the records from the front and leaves the tail empty.
  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftFloat);
  AddField(DS, "ID_FILIAL", ftFloat);
  AddField(DS, "ID_POS", ftFloat);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "CLIENT_FULL_NAME", ftString, 120);
  for (const char* prefix : ValuePrefixes)
    for (int n = 1; n <= 10; ++n) AddField(DS, prefix + IntToStr(n), ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  EXLRptMain = new TEXLReport(this);
  EXLRptMain->SetName("EXLRptMain");
  EXLReport = EXLRptMain;
  EXLRptMain->SetTemplSheet("Clnt3");
  EXLRptMain->Bands().Add(xlrbtTitle, "A1:AB9");
  AddGroup(1, "A11:AB11", "ID", "A22:AB23");
  EXLRptMain->Bands().Add(xlrbtMasterData, "A15:AB16");
  EXLRptMain->Bands().Add(xlrbtSummary, "A27:AB41");
  EXLRptMain->OnBeforeBuild = [this](TEXLReport* s) { EXLRptMainBeforeBuild(s); };
}

void TEXLClnt3::AfterCreate() {
  // Set before the inherited call, which binds DS to whatever EXLReport points at.
  EXLReport = EXLRptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  // This puts the sheet back to kind 0 without touching CalcKind, so SetCalcKind has to be called
  // after AfterCreate.
  EXLRptMain->SetTemplSheet("Clnt3");
  SetDictField("CaptionItog", "");
  for (int n = 1; n <= 10; ++n) SetDictField("NAME_SERVICE_" + IntToStr(n), "");
}

void TEXLClnt3::SetCalcKind(int Kind) {
  CalcKind = Kind;
  switch (Kind) {
    case 0: EXLRptMain->SetTemplSheet("Clnt3"); break;
    case 1: EXLRptMain->SetTemplSheet("Clnt3Direct"); break;
    case 2: EXLRptMain->SetTemplSheet("Clnt3Money"); break;
    default: break;
  }
}

void TEXLClnt3::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TEXLClnt3::BeforeFillFields() {
  TEXLBasePOSZKRepDM::BeforeFillFields();
  ServiceCount = 0;
  spActiveServices->Close();
  spActiveServices->Open();
  // The n-th active service in the procedure's order names slot n.
  for (spActiveServices->First(); !spActiveServices->Eof(); spActiveServices->Next())
    SetDictField("NAME_SERVICE_" + IntToStr(++ServiceCount), spActiveServices->FieldByName("NAME")->AsString());
  spActiveServices->Close();
}

// The period and the group flag are already in spBalance2 from Prepare; only the item's keys and
// the client options are set here.
void TEXLClnt3::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  spBalance2->Close();
  try {
    spBalance2->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    spBalance2->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    spBalance2->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    spBalance2->ParamByName("P_USE_OWN_CLIENTS")->SetAsFloat(UseOwnClients ? 1 : 0);
    spBalance2->ParamByName("P_USE_OTHER_CLIENTS")->SetAsFloat(UseOtherClients ? 1 : 0);
    spBalance2->Open();
    if (!spBalance2->IsEmpty()) {
      // The number is taken only when there are rows, so outlets without clients leave no gap in
      // the ID that the report groups by.
      ++ItemNo;
      std::vector<Variant> record;
      for (spBalance2->First(); !spBalance2->Eof(); spBalance2->Next()) {
        record = {ItemNo, Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(), Item->Name,
                  spBalance2->FieldByName("CLIENT_FULL_NAME")->AsString()};
        for (const char* prefix : ValuePrefixes)
          for (int n = 1; n <= 10; ++n) record.emplace_back(spBalance2->FieldByName(prefix + IntToStr(n))->AsFloat());
        // The record has 46 values: the number, three keys, two names and 4 x 10 sums.
        DS->AppendRecord(record);
      }
    }
    spBalance2->Close();
  } catch (...) {
    spBalance2->Close();
    throw;
  }
}

void TEXLClnt3::EXLRptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("G15:H15;G18:H18;G22:H22;G27:H27", "", 3);
  SetNumberFormat("I15:Z15;I18:Z18;I22:Z22;I27:Z27", "", 1);
  SetNumberFormat("G16:Z16;G19:Z19;G23:Z23;G28:Z28", "", 3);
  if (ServiceCount >= 10) return;
  TWorksheet& templ = EXLRptMain->TemplateSheet();
  const bool pairs = CalcKind == 0;
  const int first = 6 + (pairs ? 2 : 1) * ServiceCount, last = GetColumnNumber(pairs ? "Z" : "O");
  templ.DeleteColumns(first, last - first + 1);
  // The deleted columns took the right border of the heading with them, so it is drawn again on
  // the last column kept.
  const TXLRange edge = templ.Range(GetColumnName(first - 1) + "7:" + GetColumnName(first - 1) + "9");
  edge.Borders(xlEdgeRight).SetLineStyle(xlContinuous);
  edge.Borders(xlEdgeRight).SetWeight(xlMedium);
}
