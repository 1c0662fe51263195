/*
 * Builds a table whose width is known only at run time: rows are outlets and card issuers, columns
 * are the active services. BeforeFillFields reads the services and gives DS one amount field for
 * each. CountItem then asks one procedure for an outlet's issuers and a second one for each
 * issuer's amounts. ServiceNumbers carries the service count on to ExlRepBeforeBuild, which widens
 * the template to match. The fields therefore have to be defined before the first CountItem, and
 * both before the build.
 */
#include "uEXLPOSEmtBalanceRep2.h"

#include "LangPack.h"
#include "SysUtils.h"

TEXLPOSEmtBalanceRep2::TEXLPOSEmtBalanceRep2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  oqServices = new TOraQuery(this);
  oqServices->SetName("oqServices");
  oqServices->SetSQLText("SELECT * FROM &shema.V_DRZK_ECFIL001 WHERE RACTIVE = 1 ORDER BY ID_USLUGI");
  ospGetEmitentsList = new TOraStoredProc(this);
  ospGetEmitentsList->SetName("ospGetEmitentsList");
  ospGetEmitentsList->SetStoredProcName("OWNER.POS_BALANCE_PACK.get_emitents_on_pos");
  ospGET_POS_EMT_BALANCE2 = new TOraStoredProc(this);
  ospGET_POS_EMT_BALANCE2->SetName("ospGET_POS_EMT_BALANCE2");
  ospGET_POS_EMT_BALANCE2->SetStoredProcName("OWNER.POS_BALANCE_PACK.get_emitents_turnover_on_pos");

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  EXLReport = ExlRep;
  // The bands start at five columns, enough for a single service in D. ExlRepBeforeBuild sets
  // their ranges again once the number of services is known.
  ExlRep->Bands().Add(xlrbtTitle, "A1:E8");
  AddGroup(1, "A10:E12", "ID", "A14:E15");
  ExlRep->Bands().Add(xlrbtMasterData, "A13:E13");
  ExlRep->Bands().Add(xlrbtSummary, "A16:E31");
  for (const char* name : {"POS", "Emit"}) ExlRep->Dictionary().Add(name);
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
}

void TEXLPOSEmtBalanceRep2::AfterCreate() {
  EXLReport = ExlRep;
  TEXLBasePOSZKRepDM::AfterCreate();
  ExlRep->SetTemplSheet("PosEmtBalance2");
  // Both captions stay blank until ExlRepBeforeBuild chooses them by ByGroup and IsGrEmt.
  SetDictField("POS", "");
  SetDictField("Emit", "");
}

void TEXLPOSEmtBalanceRep2::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 7, 8, 9, 10, 11, 12});
}

TOraStoredProc* TEXLPOSEmtBalanceRep2::GetspProc() { return ospGET_POS_EMT_BALANCE2; }

void TEXLPOSEmtBalanceRep2::BeforeFillFields() {
  TEXLBasePOSZKRepDM::BeforeFillFields();
  oqServices->Close();
  oqServices->Open();
  ServiceNumbers.clear();
  // The field list depends on the services read just now, so DS is closed and its old fields and
  // definitions are dropped before new ones are added.
  DS->Close();
  DS->Fields().Clear();
  DS->FieldDefs().Clear();
  DS->FieldDefs().Add("ID", ftInteger);
  DS->FieldDefs().Add("POS_NAME", ftString, 200);
  DS->FieldDefs().Add("ID_EMITENT", ftFloat);
  DS->FieldDefs().Add("EMITENT_NAME", ftString, 200);
  for (oqServices->First(); !oqServices->Eof(); oqServices->Next()) {
    // The number is the service's place in the ID_USLUGI order, not its id: services 1, 3 and 7
    // get AMOUNT_1, AMOUNT_2 and AMOUNT_3.
    const int i = int(ServiceNumbers.size()) + 1;
    DS->FieldDefs().Add("AMOUNT_" + IntToStr(i), ftFloat);
    SetDictField("SERVICE_" + IntToStr(i), oqServices->FieldByName("NAZVANIE_USLUGI")->AsString());
    ServiceNumbers.push_back(i);
  }
  oqServices->Close();
}

void TEXLPOSEmtBalanceRep2::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  // Both procedures take the same outlet, period and grouping parameters. Closing first makes the
  // following Open run with the new values.
  auto set = [this, Item](TOraStoredProc* proc) {
    proc->Close();
    proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    proc->ParamByName("IS_GROUP")->SetAsFloat(ByGroup ? 1 : 0);
    proc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    proc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    proc->ParamByName("P_IS_EMIT_GR")->SetAsFloat(IsGrEmt);
  };
  try {
    set(ospGetEmitentsList);
    ospGetEmitentsList->Open();
    // The block's key is the item's number: outlets of two issuers share a number.
    if (!ospGetEmitentsList->IsEmpty()) ++ItemNo;
    for (ospGetEmitentsList->First(); !ospGetEmitentsList->Eof(); ospGetEmitentsList->Next()) {
      const Variant emitent = ospGetEmitentsList->FieldByName("emitent")->Value();
      set(ospGET_POS_EMT_BALANCE2);
      // Only the second procedure has this parameter; it narrows the result to one issuer of the
      // list.
      ospGET_POS_EMT_BALANCE2->ParamByName("P_EMITENT")->SetValue(emitent);
      ospGET_POS_EMT_BALANCE2->Open();
      DS->AppendRecord({ItemNo, Item->Name, emitent});
      // AppendRecord has already posted the row with its first three fields, so it is opened again
      // to take the amounts.
      DS->Edit();
      // Amounts are matched by position: record i goes to AMOUNT_i. This relies on the procedure
      // returning its rows in the same service order that BeforeFillFields used.
      int i = 1;
      // A service's empty amount stays empty; a row beyond the services is an error.
      for (ospGET_POS_EMT_BALANCE2->First(); !ospGET_POS_EMT_BALANCE2->Eof(); ospGET_POS_EMT_BALANCE2->Next(), ++i)
        DS->FieldByName("AMOUNT_" + IntToStr(i))->SetValue(ospGET_POS_EMT_BALANCE2->FieldByName("amount")->Value());
      DS->Post();
      ospGET_POS_EMT_BALANCE2->Close();
    }
    ospGetEmitentsList->Close();
  } catch (...) {
    // An error between Edit and Post leaves the row open. Cancel drops the amounts not yet posted,
    // both procedures are closed, and the caller still gets the error.
    if (DS->State() != dsBrowse) DS->Cancel();
    ospGET_POS_EMT_BALANCE2->Close();
    ospGetEmitentsList->Close();
    throw;
  }
}

void TEXLPOSEmtBalanceRep2::ExlRepBeforeBuild(TEXLReport*) {
  const int n = int(ServiceNumbers.size());
  auto col = [](int k) { return GetColumnName(k); };
  for (TWorksheet* sheet : TargetSheets()) {
    // A copy of service column D for each further service, right of it.
    for (int k = 1; k < n; ++k) {
      // Each pass pushes the old column E one place right. With n = 3 there are two passes: the
      // services take D to F and the old E ends up in G, which is column n + 4.
      sheet->Range("E:E").EntireColumn().Insert(xlShiftToRight);
      sheet->Range("D:D").EntireColumn().Copy(sheet->Range("E:E").EntireColumn());
    }
    // The common heading spans the service columns only, D7:F7 for three services; a single column
    // needs no merge.
    if (n > 1) sheet->Range("D7:" + col(n + 3) + "7").Merge();
    sheet->Range("B4:" + col(n + 4) + "4").Merge();
    sheet->Range("B5:" + col(n + 4) + "5").Merge();
    // Without active services the one service column stays empty.
    if (n == 0)
      for (int row : {8, 13, 15, 17}) sheet->Cells(row, 4).SetValue(TXLValue());
    // The copied columns still hold the tags of D, so each one gets its own number: heading in row
    // 8, amount in row 13, group total in row 15 and report total in row 17. Service 1 goes to
    // column 4, which is D.
    for (int i = 1; i <= n; ++i) {
      const int c = i + 3;
      sheet->Cells(8, c).SetValue(TXLValue("#SERVICE_" + IntToStr(i)));
      sheet->Cells(13, c).SetValue(TXLValue("#DS.AMOUNT_" + IntToStr(i)));
      sheet->Cells(15, c).SetValue(TXLValue("#SUM(DS.AMOUNT_" + IntToStr(i) + ")"));
      sheet->Cells(17, c).SetValue(TXLValue("#SUM(DS.AMOUNT_" + IntToStr(i) + ")"));
    }
  }
  if (n > 1) {
    SetNumberFormat("E13", col(n + 3) + "13", 1);
    SetNumberFormat("E15", col(n + 3) + "15", 1);
    SetNumberFormat("E17", col(n + 3) + "17", 1);
  }
  SetNumberFormat("D13;D15;D17", "", 3);
  // Column D remains even without services, so the last column is never left of E. Three services
  // give G.
  const std::string last = col(std::max(n, 1) + 4);
  // The bands must take in the inserted columns, or the build would leave those outside the old
  // A:E ranges.
  GetBandByType(xlrbtTitle, 1)->SetRange("A1:" + last + "8");
  GetBandByType(xlrbtGroupHeader, 1)->SetRange("A10:" + last + "12");
  GetBandByType(xlrbtMasterData, 1)->SetRange("A13:" + last + "13");
  GetBandByType(xlrbtGroupFooter, 1)->SetRange("A14:" + last + "15");
  GetBandByType(xlrbtSummary, 1)->SetRange("A16:" + last + "31");
  SetDictField("Emit", TranslateAplText(IsGrEmt != 0 ? rstrEmitentGroups : rstrEmitents));
  SetDictField("POS", TranslateAplText(ByGroup ? rstrPOSGroups : rstr_abr_POS));
}
