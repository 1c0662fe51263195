/*
 * Gives the outlet report modules their common run. AfterCreate lays out DS and binds it to the
 * report component; Prepare empties DS, fills the common parameters of the work procedure and has
 * DoCountData count the items. MakeItem fixes the key positions that OpenOutletRange and the
 * counting code read back by index. The title, the item keys and the IS_GROUP parameter all depend
 * on ByGroup, so SetByGroup has to come before SetTitle and Prepare.
 */
#include "EXLBasePOSZKRep.h"

#include <cmath>

#include "LangPack.h"
#include "SysUtils.h"
#include "uClientRange.h"

TEXLBasePOSZKRepDM::TEXLBasePOSZKRepDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  DS = new TClientDataSet(this);
  DS->SetName("DS");
  opTempTable = new TOraPackage(this);
  opTempTable->SetName("opTempTable");
  opTempTable->SetPackageName("OWNER.TEMPORARY_TABLES_PACK");
}

TField* TEXLBasePOSZKRepDM::AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(this, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DataSet);
  return field;
}

void TEXLBasePOSZKRepDM::AddGroup(int Group, const std::string& HeaderRange, const std::string& KeyField,
                                  const std::string& FooterRange) {
  TEXLReportBand& header = EXLReport->Bands().Add(xlrbtGroupHeader, HeaderRange, Group);
  header.KeyField = KeyField;
  header.SetFooter(&EXLReport->Bands().Add(xlrbtGroupFooter, FooterRange, Group));
}

TOraParam* TEXLBasePOSZKRepDM::FindProcParam(TCustomOraQuery* Proc, const char* Name) {
  return Proc ? Proc->FindParam(Name) : nullptr;
}

bool TEXLBasePOSZKRepDM::OutletRangeWorth(TOraSession* Session) const {
  return !ByGroup && ItemsQueryPays(ItemList, Session);
}

// PerOutlet must already hold this run's values, since Range takes them over before it opens.
void TEXLBasePOSZKRepDM::OpenOutletRange(TOraStoredProc* Range, TOraStoredProc* PerOutlet) {
  Range->Close();
  Range->SetIndexFieldNames("");
  // The first range query of a build writes the list and later ones reuse it; Prepare resets the
  // flag, so a changed selection is listed anew.
  if (!FOutletsListed) {
    opTempTable->SetSession(Range->Session());
    const Variant list(opTempTable->VariableByName("C$_REP_POS_TRN_LIST").AsString());
    opTempTable->ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {list});
    for (const auto& item : ItemList->Items())
      opTempTable->ExecProc("INS_X$TEMP_SECONDARY_ID",
                            {list, Variant(item->Keys[0].AsInteger()), Variant(item->Keys[2].AsInteger())});
    FOutletsListed = true;
  }
  // AssignValues needs an existing parameter list to fill.
  if (Range->ParamCount() == 0) Range->Prepare();
  Range->Params().AssignValues(PerOutlet->Params());
  Range->Open();
  Range->SetIndexFieldNames("ID_EMITENT;ID_POS");
}

void TEXLBasePOSZKRepDM::AfterCreate() {
  // A module that lays out DS itself (its own fields among the common
  // ones) has done so in its constructor.
  if (DS->FieldCount() == 0) {
    AddField(DS, "ID", ftInteger);
    AddField(DS, "SERVICE_NAME", ftString, 100);
    AddField(DS, "AMOUNT", ftFloat);
    AddField(DS, "BEFORE_SUMPRICE", ftFloat);
    AddField(DS, "DISCONT", ftFloat);
    AddField(DS, "SUMPRICE", ftFloat);
    AddField(DS, "EMITENT_NAME", ftString, 100);
  }
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  // EXLReport must point at the module's own report component by now, so a derived module sets it
  // before calling this method.
  EXLReport->SetDataSet(DS);
  SetTemplateFile("POSZKRep.xlsx");
  MainItemName.clear();
}

void TEXLBasePOSZKRepDM::SetByGroup(bool Value) {
  ByGroup = Value;
  if (Value) SummarySet.set(2);
}

void TEXLBasePOSZKRepDM::SetTitle(const std::string& Value) {
  TEXLBaseMGComReport_ZKDM::SetTitle(Value + " (" + TranslateAplText(ByGroup ? rstrPOSGroups : rstr_abr_POS) + ")");
}

// Position 2 holds the ID in both layouts: group 7 of firm 3 gives {0, 0, 7, 3, caption}, outlet
// 12 of issuer 5 and branch 1 gives {5, 1, 12, name, address}.
std::unique_ptr<TDBItem> TEXLBasePOSZKRepDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  const std::string caption = ADataSet->FieldByName("Caption")->DisplayText();
  Variant keys;
  if (ByGroup)
    keys = VarArrayOf({0, 0, ADataSet->FieldByName("ID")->AsInteger(), ADataSet->FieldByName("ID_FIRM")->AsInteger(),
                       caption});
  else
    keys = VarArrayOf({ADataSet->FieldByName("ID_EMITENT")->AsInteger(), ADataSet->FieldByName("ID_FILIAL")->AsInteger(),
                       ADataSet->FieldByName("ID_POS")->AsInteger(), ADataSet->FieldByName("NAME")->AsString(),
                       ADataSet->FieldByName("ADRES")->AsString()});
  return TDBItem::CreateWithName(keys, caption);
}

void TEXLBasePOSZKRepDM::CountItem(TDBItem*) {}

void TEXLBasePOSZKRepDM::Prepare() {
  SummarySet.set(0).set(5).set(6);
  TEXLBaseMGComReport_ZKDM::Prepare();
  DS->Close();
  // The set is created empty from the current field layout, so rows of an earlier run are gone.
  DS->CreateDataSet();
  TOraStoredProc* proc = GetspProc();
  if (!proc) throw Exception("TBaseEmitentRep.PrepareData:\rGetEmSP has returned nil");
  proc->Close();
  // The lookups below need the parameter list; a parameter the procedure lacks is passed over.
  if (proc->Params().Count() == 0) proc->PrepareSQL();
  if (TOraParam* p = FindProcParam(proc, "IS_GROUP")) p->SetAsFloat(ByGroup ? 1 : 0);
  if (TOraParam* p = FindProcParam(proc, "PDATEOFSTART")) p->SetAsDateTime(BeginDate);
  if (TOraParam* p = FindProcParam(proc, "PDATEOFEND")) p->SetAsDateTime(EndDate);
  ItemNo = 0;
  FOutletsListed = false;
  DoCountData();
  Screen->Cursor = crDefault;
}

// Both limits must hold: 0.0004 with 0.004 is cancelled, 0.0004 with 0.01 stays because of the
// money.
bool IsCancelledLine(double Amount, double Sum) { return std::abs(Amount) < 0.0005 && std::abs(Sum) < 0.005; }

void DeleteCancelledLines(TDataSet* DataSet, const char* AmountField, const char* SumField) {
  // Delete leaves the cursor on the following record, so calling Next after it as well would skip
  // a line.
  for (DataSet->First(); !DataSet->Eof();) {
    if (IsCancelledLine(DataSet->FieldByName(AmountField)->AsFloat(), DataSet->FieldByName(SumField)->AsFloat()))
      DataSet->Delete();
    else
      DataSet->Next();
  }
  DataSet->First();
}

std::string ClientTypeName(const Variant& TypeClient) {
  // A missing type counts as 0 and so ends up as firms.
  const int kind = TypeClient.IsEmptyOrNull() ? 0 : TypeClient.AsInteger();
  if (kind == 3) return TranslateAplText(rrstrPrivatePersons);
  if (kind == 4) return TranslateAplText(rrstrOthersClients);
  return TranslateAplText(rrstrFirms);
}
