/*
 * Shared helpers for reports whose columns depend on the list of services. ReadServiceDictionary
 * fetches the services into plain structures and publishes their names and units to the report
 * dictionary; FindServiceIndex later maps a service ID to its position in that list. The other
 * helpers reset and extend field definitions, choose the sort index, draw borders, number the
 * finished lines and build client items. They keep no state of their own and work on the module,
 * query or data set passed in.
 */
#include "uAccountServiceColumns.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uItemID.h"

namespace AccountServiceColumns {

std::vector<TServiceInfo> ReadServices(TOraQuery* Query, size_t Limit) {
  std::vector<TServiceInfo> services;
  // Rewinds first, so the query may stand on any record. The limit is tested before a row is read:
  // 12 rows with a limit of 10 give 10 services, a limit of 0 gives none.
  for (Query->First(); !Query->Eof() && services.size() < Limit; Query->Next())
    services.push_back({Query->FieldByName("ID")->AsInteger(), Query->FieldByName("NAME")->AsString(),
                        Query->FieldByName("MEASUREMENT")->AsString()});
  return services;
}

std::vector<TServiceInfo> ReadServiceDictionary(TEXLBaseAmountRep& Module, TOraStoredProc* MainMes,
                                                TOraQuery* Query, size_t Limit) {
  // Must run before RESULT is read, since the call fills that parameter.
  MainMes->ExecProc();
  Module.SetDictField("MM", MainMes->ParamByName("RESULT")->AsString());
  // Closed first so that Open runs the query again instead of keeping rows from an earlier build.
  Query->Close();
  Query->Open();
  std::vector<TServiceInfo> services = ReadServices(Query, Limit);
  // Dictionary names count from 1, the vector from 0: services[0] goes to NAME_SERVICE_1 and SM_1.
  // Entries above the number of services read are not touched here.
  for (size_t n = 1; n <= services.size(); ++n) {
    Module.SetDictField("NAME_SERVICE_" + std::to_string(n), services[n - 1].Name);
    Module.SetDictField("SM_" + std::to_string(n), services[n - 1].Measurement);
  }
  Query->Close();
  return services;
}

void SetAccountLegend(TEXLBaseAmountRep& Module) {
  Module.SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  Module.SetSummaryDataInfo(TranslateAplText(rrstr_cd_smb_SignsOfValues3), 2);
  Module.SetSummaryDataInfo(TranslateAplText(rrstrSymbols), 3);
  Module.SetSummaryDataInfo(TranslateAplText(rrstr_cd_smb_NumberRecordInReport), 4);
  Module.SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 5);
  Module.SetSummaryDataInfo(TranslateAplText(rrstr_cd_smb_Personal), 6);
}

void SetDateOrClientOrder(TClientDataSet* DataSet, int SortBy) {
  // Just the chosen index is defined, and the name selected below has to match it. ID_CLIENT
  // precedes NAME_CLIENT in both orders, which keeps a client's lines together.
  if (SortBy == 0) DataSet->IndexDefs().Add("dsIndexDateTime", "DATE_OF;ID_CLIENT;NAME_CLIENT");
  else DataSet->IndexDefs().Add("dsIndexClient", "ID_CLIENT;NAME_CLIENT;DATE_OF");
  DataSet->SetIndexName(SortBy == 0 ? "dsIndexDateTime" : "dsIndexClient");
}

int FindServiceIndex(const std::vector<TServiceInfo>& Services, int ID) {
  // With a repeated ID the first position wins. Callers must test for -1 before using the result
  // as an index.
  for (size_t i = 0; i < Services.size(); ++i)
    if (Services[i].ID == ID) return static_cast<int>(i);
  return -1;
}

void AddFieldDef(TClientDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  DataSet->FieldDefs().Add(Name, Type, Size);
}

void ResetFieldDefs(TClientDataSet* DataSet) {
  // The data set must be closed before its fields and definitions can be changed.
  DataSet->Close();
  DataSet->Fields().Clear();
  DataSet->FieldDefs().Clear();
}

void Edge(const TXLRange& Range, int Index, int Weight) {
  TXLRangeBorder border = Range.Borders(Index);
  border.SetLineStyle(xlContinuous);
  border.SetWeight(Weight);
}

void Number(TDataSet* DataSet) {
  int n = 0;
  // NUM must not belong to the active index: posting could then move the record and the walk would
  // skip or repeat lines. An empty set is left as it is.
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    DataSet->Edit();
    DataSet->FieldByName("NUM")->SetAsInteger(++n);
    DataSet->Post();
  }
  DataSet->First();
}

std::unique_ptr<TDBItem> ClientItem(TEXLBaseAmountRep& Module, TDataSet* ADataSet, int UseName) {
  auto field = [ADataSet](const char* name) { return ADataSet->FieldByName(name); };
  // The order of the keys is part of the item's identity. NAME goes in even when the caption uses
  // the name for reports, so UseName does not alter the keys.
  const Variant keys = VarArrayOf({field("ID")->AsInteger(), field("NAME")->AsString(), field("WHO")->AsInteger(),
                                   field("INN")->AsString(), field("ADRESS")->AsString(),
                                   field("DOGOVOR")->AsString()});
  // ID 7 with the name A gives "[7] A".
  const std::string name =
      "[" + field("ID")->AsString() + "] " + field(UseName == 1 ? "NAME_FOR_REPORT" : "NAME")->AsString();
  (void)Module;
  std::unique_ptr<TDBItem> item = TDBItem::CreateWithName(keys, name);
  item->Caption = name;
  return item;
}

// Tests for exactly 0, so a tiny remainder of a calculation still prints.
std::string AmountText(double Value) { return Value == 0 ? std::string() : FloatToStr(Value); }

}  // namespace AccountServiceColumns
