/*
 * Turns the clients that the stored function accepts into numbered rows. MakeItem packs a client's
 * ID, name and address into the keys of an item, SetItemParams adds the transaction type flag to
 * the parameters the base sets, and ProcessItemData reads the function's result and copies the
 * keys into DS, the data set of exlrptMain. A client that is not accepted adds no row.
 */
#include "uEXLClientList.h"

#include "Ora.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLClientList::TEXLClientList(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospCHECK_CLIENT_ACTIVE = new TOraStoredProc(this);
  ospCHECK_CLIENT_ACTIVE->SetName("ospCHECK_CLIENT_ACTIVE");
  ospCHECK_CLIENT_ACTIVE->SetStoredProcName("OWNER.BALANCEPACK.CHECK_CLIENT_ACTIVE");
  AddField(this, DS, "NUM_ORDER", ftFloat);
  AddField(this, DS, "ID", ftFloat);
  AddField(this, DS, "NAME", ftString, 255);
  AddField(this, DS, "REAL_ADDRESS", ftString, 255);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:D1");
  exlrptMain->Bands().Add(xlrbtMasterData, "A2:D2");
}

void TEXLClientList::AfterCreate() {
  // Assigned before the base AfterCreate, so the report is already in place when that runs.
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("ClientList");
  // The function answers through its result: the engine executes it.
  OpenModes = TOpenModes{omExecute};
}

void TEXLClientList::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2});
}

std::unique_ptr<TDBItem> TEXLClientList::MakeItem(TDataSet*, TDataSet* ADataSet) {
  auto field = [ADataSet](const char* name) { return ADataSet->FieldByName(name); };
  // ProcessItemData reads these keys by position, so their order must match there.
  return std::make_unique<TDBItem>(VarArrayOf({field("ID")->AsInteger(), field(NameField.c_str())->AsString(),
                                               field("REAL_ADDRESS")->AsString()}));
}

void TEXLClientList::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospCHECK_CLIENT_ACTIVE->ParamByName("P_NEED_TRN_TYPE")->SetAsInteger(FNeedTrnType ? 1 : 0);
}

// An active client is numbered on from the last one.
void TEXLClientList::ProcessItemData(TDBItem* Item) {
  const Variant result = ospCHECK_CLIENT_ACTIVE->ParamByName("RESULT")->Value();
  // A null result is tested first and drops the client, just as a value other than 1 does.
  if (result.IsNull() || result.AsDouble() != 1) return;
  DS->Append();
  // The counter moves only for a written row: results 1, 0, 1 give two rows, numbered 1 and 2.
  DS->FieldByName("NUM_ORDER")->SetAsFloat(FOrderNumber++);
  DS->FieldByName("ID")->SetValue(Item->Keys[0]);
  DS->FieldByName("NAME")->SetValue(Item->Keys[1]);
  DS->FieldByName("REAL_ADDRESS")->SetValue(Item->Keys[2]);
  DS->Post();
}
