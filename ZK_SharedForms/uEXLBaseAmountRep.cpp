/*
 * Supplies what client reports share: building the client item, binding its parameters and
 * preparing the output set. AfterCreate picks the name field that MakeItem later puts into each
 * caption. Prepare runs the inherited preparation, empties DS and then counts the items into it.
 * BeginDate, EndDate and Who must be set before that, as SetItemParams passes them to the work
 * query.
 */
#include "uEXLBaseAmountRep.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The first parameter of the query among the names; nullptr when none.
TOraParam* FirstParam(TCustomOraQuery* query, std::initializer_list<const char*> names) {
  // The order of the names is their priority: when a query has several of them, only the first is
  // set.
  for (const char* name : names)
    if (TOraParam* param = query->FindParam(name)) return param;
  return nullptr;
}

}  // namespace

TEXLBaseAmountRep::TEXLBaseAmountRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  DS = new TClientDataSet(this);
  DS->SetName("DS");
}

void TEXLBaseAmountRep::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  SetDictField("DateCaption", "");
  SetTemplateFile("AmountReport_ZK.xlsx");
  // Without a parameter module GetParam gives an empty parameter, which reads as False and selects
  // NAME.
  NameField = GetParam("USE_NAME_FOR_REPORT")->GetAsBoolean() ? "NAME_FOR_REPORT" : "NAME";
}

std::unique_ptr<TDBItem> TEXLBaseAmountRep::MakeItem(TDataSet*, TDataSet* ADataSet) {
  auto field = [ADataSet](const char* name) { return ADataSet->FieldByName(name); };
  // The keys hold NAME even when the caption shows NAME_FOR_REPORT; client 12 is captioned "[12] "
  // and the chosen name.
  const Variant keys = VarArrayOf({field("ID")->AsInteger(), field("NAME")->AsString(), field("WHO")->AsInteger(),
                                   field("INN")->AsString(), field("ADRESS")->AsString(),
                                   field("DOGOVOR")->AsString()});
  const std::string name = "[" + field("ID")->AsString() + "] " + field(NameField.c_str())->AsString();
  std::unique_ptr<TDBItem> item = TDBItem::CreateWithName(keys, name);
  item->Caption = name;
  return item;
}

void TEXLBaseAmountRep::SetItemParams(TDBItem* Item) {
  TEXLBaseMGComReport_ZKDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  // A query lacking all the spellings is left alone, so procedures without a period, kind or
  // client parameter also work.
  if (TOraParam* p = FirstParam(query, {"PDATE_OF_START", "PDATEOFSTART", "PDATESTART"})) p->SetAsDateTime(BeginDate);
  if (TOraParam* p = FirstParam(query, {"PDATE_OF_END", "PDATEOFEND", "PDATEEND"})) p->SetAsDateTime(EndDate);
  if (TOraParam* p = FirstParam(query, {"PWHO", "P_WHO"})) p->SetAsInteger(Who);
  if (TOraParam* p = FirstParam(query, {"PID_CLIENT", "P_ID_CLIENT", "P_CLIENT_ID"})) p->SetAsFloat(Item->GetID());
}

void TEXLBaseAmountRep::Prepare() {
  TEXLBaseMGComReport_ZKDM::Prepare();
  // CreateDataSet needs a closed set. Starting empty keeps a second Prepare from adding to the
  // rows of the first.
  DS->Close();
  DS->CreateDataSet();
  DoCountData();
  Screen->Cursor = crDefault;
}

void TEXLBaseAmountRep::SetTitle(const std::string& Value) {
  std::string title = Value;
  // Who is read at this moment, so it must be set before the title; values other than 0 and 1 add
  // nothing.
  if (Who == 0) title += " (" + TranslateAplText(rrstrPrivatePersons) + ")";
  if (Who == 1) title += " (" + TranslateAplText(rrstrFirms) + ")";
  TEXLBaseMGComReport_ZKDM::SetTitle(title);
}

void TEXLBaseAmountRep::SetSummaryDataInfo(const std::string& Text, int N) {
  // These are the fields WriteLegend fills too, so for the same N the later writer wins.
  SetDictField("SummaryDataInfo" + std::to_string(N), Text);
}
