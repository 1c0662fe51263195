/*
 * Runs one statistics query for all issuers or groups and splits its rows three ways in Prepare:
 * each goes to DS for the detail band, is added to its TYPE_GROUP line in DS2, and is added to
 * Totals. The totals become dictionary fields before the build, while DS2 is written into the
 * title block after it, in DoAfterBuild. The two derived reports differ in routine, grouping key,
 * bands and template sheet.
 */
#include "EXLEmitStatBlnsRep.h"

#include "SysUtils.h"

namespace {

// Values and TotalFields run in parallel with Totals: index 3 is the column AMOUNT, the dictionary
// field Amount and Totals[3]. A new figure needs the same position in both lists, and the counts
// of 7 changed with them.
const char* const Values[7] = {"COUNT_CLIENT", "CARD_COUNT", "TRN_COUNT", "AMOUNT",
                               "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"};
const char* const TotalFields[7] = {"ClntCount", "CardCount", "TrnCount", "Amount", "BeforeSum", "Dis", "AfterSum"};

}  // namespace

TEXLEmitStatBaseDM::TEXLEmitStatBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, const char* Routine, int GroupNameSize)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet) {
  ospStat = new TOraStoredProc(this);
  ospStat->SetName("ospStat");
  ospStat->SetStoredProcName(std::string("OWNER.EMITENT_BALANCE_PACK.") + Routine);
  // Rows here are copied from the cursor by field name, so one without an ID must still post.
  DS->FieldByName("ID")->Required = false;
  AddFields(DS, {{"ID_GROUP", ftFloat}, {"GROUP_NAME", ftString, GroupNameSize}, {"TYPE_GROUP", ftFloat},
                 {"TYPE_GROUP_NAME", ftString, 4000}});
  for (const char* name : Values) AddField(DS, name, ftFloat);
  DS2 = new TClientDataSet(this);
  DS2->SetName("DS2");
  AddFields(DS2, {{"TYPE_GROUP", ftFloat}, {"TYPE_GROUP_NAME", ftString, 4000}});
  for (const char* name : Values) AddField(DS2, name, ftFloat);
  for (const char* name : TotalFields) AddNumericDictField(name);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L11");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:L15");
}

// SingleQuery is set after the inherited call, which resets it to false. C8:K8 keeps its template
// text because DS2 fills that range only after the build.
void TEXLEmitStatBaseDM::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  SingleQuery = true;
  for (const char* name : TotalFields) SetDictField(name, "");
  KeepTemplateText("C8:K8");
}

void TEXLEmitStatBaseDM::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  // The groups are added to those the inherited call has set, so that call must come first.
  SetResGroups(ResGroups + TCaptionGroups{3, 9, 10, 11, 12, 25});
}

void TEXLEmitStatBaseDM::Prepare() {
  TEXLBaseEmitentReportDM::Prepare();
  ospStat->Close();
  ospStat->ParamByName("IS_GROUP")->SetAsInteger(ByGroup() ? 1 : 0);
  ospStat->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  ospStat->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  // The report's own parameters have to be in place before Open runs the routine.
  SetStatParams();
  ospStat->Open();
  DS2->Close();
  DS2->CreateDataSet();
  // Totals outlive a run, so without this a second Prepare would add to the first one's sums.
  for (double& total : Totals) total = 0;
  for (ospStat->First(); !ospStat->Eof(); ospStat->Next()) {
    // The totals take a routine's ONCE_ figures where it gives them (a line
    // that is also counted on another line).
    auto value = [this](const char* name) {
      // The choice rests on the column being there, not on its value: with AMOUNT 100 and
      // ONCE_AMOUNT 0, DS shows 100 but DS2 and Totals gain 0. A figure with neither column counts
      // as 0.
      TField* field = ospStat->FindField(std::string("ONCE_") + name);
      if (!field) field = ospStat->FindField(name);
      return field ? field->AsFloat() : 0.0;
    };
    DS->Append();
    for (TField* field : DS->Fields())
      if (TField* source = ospStat->FindField(field->FieldName())) field->SetValue(source->Value());
    DS->Post();
    // The first row of a TYPE_GROUP makes its line and names it, later ones add to it: groups 1,
    // 2, 1 with amounts 10, 5, 7 give lines of 17 and 5, and a total of 22.
    if (DS2->Locate("TYPE_GROUP", ospStat->FieldByName("TYPE_GROUP")->Value())) {
      DS2->Edit();
      for (const char* name : Values) DS2->FieldByName(name)->SetAsFloat(DS2->FieldByName(name)->AsFloat() + value(name));
      DS2->Post();
    } else {
      DS2->Append();
      DS2->FieldByName("TYPE_GROUP")->SetValue(ospStat->FieldByName("TYPE_GROUP")->Value());
      DS2->FieldByName("TYPE_GROUP_NAME")->SetValue(ospStat->FieldByName("TYPE_GROUP_NAME")->Value());
      for (const char* name : Values) DS2->FieldByName(name)->SetAsFloat(value(name));
      DS2->Post();
    }
    for (int i = 0; i < 7; ++i) Totals[i] += value(Values[i]);
  }
  for (int i = 0; i < 7; ++i) SetDictField(TotalFields[i], FloatToStr(Totals[i]));
}

void TEXLEmitStatBaseDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseEmitentReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  FillRangeFromDataSet(DS2, "C8:K8", false);
}

TEXLEmitStatClntBlnsRepDM::TEXLEmitStatClntBlnsRepDM(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int, int, int)
    : TEXLEmitStatBaseDM(AOwner, ASession, ASchema, ADataSet, "GET_STAT_EMITENT_CLNT_BLNC", 4000) {
  // By the client kind and the group's ID: names may repeat, and the clients
  // of no group are group 0 of either kind.
  AddField(DS, "GROUP_KEY", ftString, 24);
  // Prepare walks all fields of DS, so GROUP_KEY is filled from the cursor column of that name
  // without code of its own.
  AddGroup(1, "A12:L14", "GROUP_KEY", "A17:L18");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:L22");
}

void TEXLEmitStatClntBlnsRepDM::AfterCreate() {
  TEXLEmitStatBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("StatEmitentClntBlnc");
}

void TEXLEmitStatClntBlnsRepDM::SetStatParams() {
  ospStat->ParamByName("P_DELETE_POS")->SetAsInteger(ExcludeOutlets ? 1 : 0);
}

TEXLEmitStatBlnsRepDM::TEXLEmitStatBlnsRepDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int, int, int)
    : TEXLEmitStatBaseDM(AOwner, ASession, ASchema, ADataSet, "GET_STAT_EMITENT_BALANCE", 200) {
  AddGroup(1, "A12:L14", "ID_GROUP", "A17:L18");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:L22");
}

void TEXLEmitStatBlnsRepDM::AfterCreate() {
  TEXLEmitStatBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("StatEmitentBlnc");
}

// Row 8 is the one DS2 fills, row 15 the detail band and row 17 the group footer; these addresses
// must follow the template if its rows move.
void TEXLEmitStatBlnsRepDM::BeforeBuild() {
  SetNumberFormat("H8;H9;E15;E17", "", 1);
  SetNumberFormat("I8:K9;F15;F17", "", 3);
}
