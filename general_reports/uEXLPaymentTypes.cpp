/*
 * Lists clients' payments grouped by kind of payment. MakeItem packs the client's details into a
 * key array, SetItemParams passes the chosen options to the stored procedure, and ProcessItemData
 * joins key values and cursor rows into records. The data set's index then brings together the
 * payments of one kind from different clients, since the records arrive client by client.
 * LinkPayment acts twice: as a procedure parameter and, after the build, on the visibility of two
 * columns.
 */
#include "uEXLPaymentTypes.h"

#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

TEXLPaymentTypes::TEXLPaymentTypes(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospPaymentTypes = new TOraStoredProc(this);
  ospPaymentTypes->SetName("ospPaymentTypes");
  ospPaymentTypes->SetStoredProcName("OWNER.BALANCEPACK.GET_PAYMENT_TYPES");

  DS->FieldByName("Name")->SetSize(120);
  // The order of these fields is the order of the values in ProcessItemData, following ID and
  // Name.
  AddField(DS, "PAYMENT_TYPE", ftString, 50);
  AddField(DS, "INN", ftString, 50);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "FROM_BANK", ftDateTime);
  AddField(DS, "SUMPRICE", ftFloat);
  AddField(DS, "DESCRIPTION", ftString, 100);
  AddField(DS, "NUM", ftString, 10);
  AddField(DS, "PAYMENT_DATE", ftDateTime);
  AddField(DS, "ID_PAYMENT_TYPE", ftInteger);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L8");
  // Grouped on the kind's key: two kinds of one name stay apart.
  AddGroup(1, "A9:L9", "ID_PAYMENT_TYPE", "A11:L11");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:L10");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:L22");
  // Adds fifty numbered names, SERVICE_1 to SUMPRICE_10, to the report's dictionary.
  for (int n = 1; n <= 10; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      exlrptMain->Dictionary().Add(name + IntToStr(n));
  exlrptMain->Dictionary().Add("CaptionItog");
  exlrptMain->Dictionary().Add("CAPTION_CLIENT");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("H10", "H12", 3); };
}

void TEXLPaymentTypes::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("PaymentTypes");
  // Sorting by name alone would mix two kinds of the same name, and the group would break at each
  // change of key. The kind's ID as second key keeps each one together; the client ID orders the
  // rows within it.
  DS->SetIndexFieldNames("PAYMENT_TYPE;ID_PAYMENT_TYPE;ID");
}

void TEXLPaymentTypes::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12, 13});
}

void TEXLPaymentTypes::PrepareData() {
  SummarySet.set(0).set(8);
  TEXLBaseComReportDM::PrepareData();
}

// Key positions are a contract with ProcessItemData: 0 id, 1 name, 2 dogovor, 3 INN, 4 KPP. The
// KPP column is optional in the source, and an absent one becomes an empty string.
std::unique_ptr<TDBItem> TEXLPaymentTypes::MakeItem(TDataSet*, TDataSet* ADataSet) {
  TField* kpp = ADataSet->FindField("KPP");
  const Variant keys = VarArrayOf({ADataSet->FieldByName("id")->AsFloat(), ADataSet->FieldByName(NameField)->AsString(),
                                   ADataSet->FieldByName("dogovor")->AsString(),
                                   ADataSet->FieldByName("INN")->AsString(), kpp ? kpp->AsString() : std::string()});
  return TDBItem::CreateWithName(keys, ADataSet->FieldByName("caption")->AsString());
}

void TEXLPaymentTypes::SetItemParams(TDBItem* Item) {
  // The inherited parameters are set first; the two below are specific to this procedure and are
  // set again for each client.
  TEXLBaseComReportDM::SetItemParams(Item);
  ospPaymentTypes->ParamByName("P_MARK")->SetAsInteger(Mark);
  ospPaymentTypes->ParamByName("P_LINK_PAYMENT")->SetAsInteger(LinkPayment ? 1 : 0);
}

std::string TEXLPaymentTypes::InnKpp(const std::string& Inn, const std::string& Kpp) {
  // A KPP of spaces counts as blank: 123 with two spaces gives 123, while 123 with 45 gives
  // 123/45.
  return Trim(Kpp).empty() ? Inn : Inn + "/" + Kpp;
}

void TEXLPaymentTypes::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = ospPaymentTypes;
  // A client without payments adds no record.
  if (cursor->IsEmpty()) return;
  const Variant& k = Item->Keys;
  // The ID is held as a floating point key, so it is rounded to a whole number for the text: 17.0
  // with the name Alfa gives [17] Alfa. Key 0 itself goes into the record unchanged, for sorting.
  const std::string name = Format("[%d] %s", {int(std::lround(k[0].AsDouble())), k[1].AsString()});
  const std::string inn = InnKpp(k[3].AsString(), k[4].AsString());
  for (; !cursor->Eof(); cursor->Next()) {
    auto value = [cursor](const char* field) { return cursor->FieldByName(field)->Value(); };
    DS->AppendRecord({k[0], name, value("PAYMENT_TYPE"), inn, value("DATEOF"), value("FROM_BANK"), value("SUMPRICE"),
                      value("DESCRIPTION"), value("NUM"), value("PAYMENT_DATE"), value("ID_PAYMENT_TYPE")});
  }
}

void TEXLPaymentTypes::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The columns are narrowed to 0 instead of deleted, so column L keeps its letter.
  if (!LinkPayment) Sheet.Range("J:K").EntireColumn().SetColumnWidth(0);
}
