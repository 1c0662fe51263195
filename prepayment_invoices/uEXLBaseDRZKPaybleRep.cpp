/*
 * Supplies the steps shared by reports that set a query's parameters per client or invoice and
 * gather the output in DS. AddDSField defines the columns, Prepare recreates DS empty, and
 * MakeItem packs a dataset row into a key array that SetItemParams later reads back by position.
 */
#include "uEXLBaseDRZKPaybleRep.h"

#include "Controls.h"
#include "Forms.h"

TEXLBaseDRZKPaybleRep::TEXLBaseDRZKPaybleRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  DS = new TClientDataSet(this);
  DS->SetName("DS");
}

TField* TEXLBaseDRZKPaybleRep::AddDSField(const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(this, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DS);
  return field;
}

void TEXLBaseDRZKPaybleRep::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  SetDictField("DateCaption", "");
  SetTemplateFile("payable_account.xlsx");
}

void TEXLBaseDRZKPaybleRep::Prepare() {
  TEXLBaseMGComReport_ZKDM::Prepare();
  // DS is rebuilt from the fields defined so far, so AddDSField has to be called before this.
  // Closing first drops the rows of an earlier run.
  DS->Close();
  DS->CreateDataSet();
  DS->Open();
  DoCountData();
  Screen->Cursor = crDefault;
}

std::unique_ptr<TDBItem> TEXLBaseDRZKPaybleRep::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // A column the dataset lacks gives null instead of an error.
  auto value = [ADataSet](const char* Name) {
    TField* field = ADataSet->FindField(Name);
    return field ? field->Value() : Variant::Null();
  };
  const Variant payable = value("PAYABLE_ID");
  // The order is fixed: SetItemParams takes client, status and invoice from positions 0, 1 and 3.
  // A row without an invoice stores 0 there, which SetItemParams turns into NULL.
  const Variant keys = VarArrayOf({value("CLIENT_ID"), value("CLIENT_STATUS"), value("CLIENT_NAME"),
                                   payable.IsEmptyOrNull() ? Variant(0) : payable, value("E_MAIL")});
  TField* caption = ADataSet->FindField("clc_client_name");
  const std::string name = caption ? caption->AsString() : VarToStr(value("CLIENT_NAME"));
  std::unique_ptr<TDBItem> item = TDBItem::CreateWithName(keys, name);
  item->Caption = name;
  return item;
}

void TEXLBaseDRZKPaybleRep::SetItemParams(TDBItem* Item) {
  TEXLBaseMGComReport_ZKDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  // A parameter the work query does not declare is skipped.
  if (TOraParam* p = query->FindParam("P_CLIENT_ID")) p->SetValue(Item->Keys[0]);
  if (TOraParam* p = query->FindParam("P_CLIENT_STATUS")) p->SetValue(Item->Keys[1]);
  // An item of no invoice leaves no invoice of an earlier item behind.
  if (TOraParam* p = query->FindParam("P_PAYABLE_ID")) {
    const Variant payable = Item->Keys[3];
    if (payable.IsEmptyOrNull() || payable.AsDouble() == 0)
      p->SetValue(Variant::Null());
    else
      p->SetValue(payable);
  }
}
