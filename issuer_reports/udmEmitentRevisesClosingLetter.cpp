/*
 * Gathers the figures of a closing letter and puts them into its Excel template. For each issuer
 * CountItem runs a stored procedure, appends one row to DS and adds six figures to Totals;
 * BeforeBuild then writes the sums, the name and the number into the template's dictionary fields.
 * The constructor has to register the numeric fields and bands first.
 */
#include "udmEmitentRevisesClosingLetter.h"

#include <cmath>

#include "SysUtils.h"

namespace {

// Each name is both a column of the procedure's result and a dictionary field of the template, and
// its position is its slot in Totals.
const char* const TotalNames[6] = {"service_count_1", "service_count_2", "sumprice_1",
                                   "sumprice_2",      "pos_sumprice_1",  "pos_sumprice_2"};

}  // namespace

TdmEmitentRevisesClosingLetter::TdmEmitentRevisesClosingLetter(TComponent* AOwner, TOraSession* ASession,
                                                               const std::string& ASchema, TDataSet* ADataSet, int X,
                                                               int Y, int Z)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClosingLetter = new TOraStoredProc(this);
  ospClosingLetter->SetName("ospClosingLetter");
  ospClosingLetter->SetStoredProcName("OWNER.EMITENT_BALANCE_PACK.get_revises_closing_letter");
  opParamPack = new TOraPackage(this);
  opParamPack->SetName("opParamPack");
  opParamPack->SetPackageName("OWNER.PARAM_PACK");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  // The bands join without gaps: rows 1 to 10, 11, and 12 to 32. The cells formatted in
  // BeforeBuild, E13 to E22, lie in the last one.
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H10");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:H11");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:H32");
  for (const char* name : TotalNames) AddNumericDictField(name);
}

void TdmEmitentRevisesClosingLetter::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitRevClosLetter");
  for (const char* name : {"emitent_name", "service_count_1", "pos_sumprice_1", "sumprice_1", "service_count_2",
                           "pos_sumprice_2", "sumprice_2", "emitent_num", "CaptionItog"})
    SetDictField(name, "");
}

void TdmEmitentRevisesClosingLetter::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{5, 11});
}

// The letter carries no legend.
void TdmEmitentRevisesClosingLetter::PrepareData() {
  // Cleared before the base call so that it starts without a summary set, and again after it to
  // drop whatever it left there.
  SummarySet.reset();
  TEXLBaseEmitentReportDM::PrepareData();
  SummarySet.reset();
}

// The partner line shows the issuer's plain name.
std::unique_ptr<TDBItem> TdmEmitentRevisesClosingLetter::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // CountItem relies on this order: Keys[0] is the ID, Keys[1] the NAME.
  const Variant keys = VarArrayOf({ADataSet->FieldByName("ID")->AsInteger(), ADataSet->FieldByName("NAME")->AsString()});
  return TDBItem::CreateWithName(keys, ADataSet->FieldByName("Caption")->AsString());
}

void TdmEmitentRevisesClosingLetter::CountItem(TDBItem* Item) {
  // Calls the class further up by name, passing over TEXLBaseEmitentReportDM.
  TEXLBaseMGComReport_ZKDM::CountItem(Item);
  // Closed first so that Open runs the procedure again with this issuer's ID.
  ospClosingLetter->Close();
  ospClosingLetter->ParamByName("P_ID_EMITENT")->SetAsInteger(Item->Keys[0].AsInteger());
  ospClosingLetter->Open();
  // An issuer without a result adds neither a row nor figures.
  if (ospClosingLetter->IsEmpty()) return;
  ospClosingLetter->First();
  DS->Append();
  DS->FieldByName("ID")->SetAsInteger(Item->Keys[0].AsInteger());
  DS->FieldByName("NAME")->SetAsString(Item->Keys[1].AsString());
  DS->Post();
  for (int i = 0; i < 6; ++i) Totals[i] += ospClosingLetter->FieldByName(TotalNames[i])->AsFloat();
}

void TdmEmitentRevisesClosingLetter::BeforeBuild() {
  SetNumberFormat("E13;E20", "", 1);
  SetNumberFormat("E14:E15;E21:E22", "", 3);
  // The sign is dropped from the sum, not from each issuer's figure: -300 and 100 give 200, not
  // 400.
  for (int i = 0; i < 6; ++i) SetDictField(TotalNames[i], FloatToStr(std::fabs(Totals[i])));
  SetDictField("emitent_name", opParamPack->VariableByName("EMITENT_NAME").AsString());
  SetDictField("emitent_num", opParamPack->VariableByName("EMITENT").AsString());
}
