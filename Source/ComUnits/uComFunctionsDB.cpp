/*
 * Reads and writes a row's mark according to the mark field's type, and lays a filter over a data
 * set for a limited time. The filter classes work in a fixed order: construction saves the current
 * filter and its on/off state, DoFiltrate applies the condition and records the outcome, and
 * DoRestore or the destructor puts the saved state back. Marking a row can also update the
 * server's row list, and lost Oracle sessions are recognised by error number.
 */
#include "uComFunctionsDB.h"

#include "DB.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uINIConfig.h"

// The number comes from the exception's dynamic type; an exception of neither class leaves code at
// 0, which counts as not lost.
bool IsConnectionLost(const Exception& E) {
  int code = 0;
  if (const auto* ora = dynamic_cast<const EOraError*>(&E))
    code = ora->ErrorCode();
  else if (const auto* driver = dynamic_cast<const EDBDriverError*>(&E))
    code = driver->ErrorCode();
  switch (code) {
    case 28:    // your session has been killed
    case 1012:  // not logged on
    case 3113:  // end-of-file on communication channel
    case 3114:  // not connected to ORACLE
    case 3135:  // connection lost contact
      return true;
    default:
      return false;
  }
}

std::string ConnectionLostReason(const Exception& E) {
  std::string text = E.Message();
  // "Error: ORA-03114: not connected" followed by further lines gives "ORA-03114: not connected";
  // without "ORA-" the text is kept from its start up to the first line break.
  if (const size_t at = text.find("ORA-"); at != std::string::npos) text.erase(0, at);
  return Trim(text.substr(0, text.find_first_of("\r\n")));
}

namespace {

// The mark as the table of the unit reads it; a float reads as an integer
// when the mark is about to be written.
bool MarkOf(TField* Field, bool Writing) {
  switch (Field->DataType()) {
    case ftString: return Field->AsString() == "+";
    case ftInteger: return Field->AsInteger() == 1;
    case ftFloat: return Writing ? Field->AsInteger() == 1 : Field->AsFloat() == 1.0;
    case ftBoolean: return Field->AsBoolean();
    default: return false;
  }
}

Variant MarkValue(TField* Field, bool Value) {
  switch (Field->DataType()) {
    case ftString: return Variant(Value ? "+" : "-");
    case ftInteger:
    case ftFloat: return Variant(Value ? 1 : 0);
    case ftBoolean: return Variant(Value);
    default: return Variant::Null();
  }
}

}  // namespace

bool GetCheckFldValue(TField* Field) {
  Assert(Field != nullptr, "TBaseForm.GetCheckFldValue: pFld=nil");
  return MarkOf(Field, false);
}

void SetCheckFldValue(TField* Field, bool Value) {
  Assert(Field != nullptr, "TBaseForm.SetCheckFldValue: pFld=nil");
  // An unchanged mark ends here: no edit, no post and no server call.
  if (MarkOf(Field, true) == Value) return;
  TDataSet* dataSet = Field->DataSet();
  // An edit or insert already under way is left open, so posting it stays with the caller; only an
  // edit begun here is posted here.
  if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
    Field->SetValue(MarkValue(Field, Value));
  } else {
    dataSet->Edit();
    Field->SetValue(MarkValue(Field, Value));
    dataSet->Post();
  }
  if (GetStoreSelectSetting()) Set_ORDER_LINES_REPORT(dataSet, Value);
}

std::string GetCheckFldFilter(TField* Field) {
  Assert(Field != nullptr, "TBaseForm.GetCheckFldFilter: pFld=nil");
  // Upper case matters because TRcheckFiltrate looks for the field name in SavedFilter, which is
  // upper-cased too.
  const std::string name = UpperCase(Field->FieldName());
  switch (Field->DataType()) {
    case ftString: return name + "='+'";
    case ftInteger:
    case ftFloat:
    case ftBoolean: return name + "=1";
    default: return std::string();
  }
}

bool IsRowListQuery(TDataSet* DataSet) {
  auto* query = dynamic_cast<TOraQuery*>(DataSet);
  return query && query->FindField("ROWID_QUERY") && query->FindMacro("GUID_SERVICE");
}

void Set_ORDER_LINES_REPORT(TDataSet* DataSet, bool Add) {
  // This check also makes the static_cast below valid, and a null data set ends here because its
  // dynamic_cast gives null.
  if (!IsRowListQuery(DataSet)) return;
  auto* query = static_cast<TOraQuery*>(DataSet);
  const std::string procedure = Add ? "INS_ORDER_LINES_REPORT" : "DEL_ORDER_LINES_REPORT";
  try {
    TOraPackage package(nullptr);
    package.SetPackageName(query->MacroByName("Shema")->Value() + ".TEMP_SELECT_PACK");
    package.SetSession(query->Session());
    package.ExecProc(procedure, {query->MacroByName("GUID_SERVICE")->AsString(), query->Name(),
                                 query->FieldByName("ROWID_QUERY")->AsString()});
  } catch (const Exception& E) {
    ShowMessageBox("uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK." + procedure + ":\r\n" +
                       Trim(E.Message()) + "\r\n\"Settings.ini\": [COM_SETTINGS] StoreSelect=1",
                   "Error", mkNotification);
  }
}

std::string AndFilter(const std::string& Current, const std::string& Condition) {
  // The brackets keep an OR inside its own part: "A=1 OR B=2" with "C=3" gives "(A=1 OR B=2) AND
  // (C=3)".
  return Trim(Current).empty() ? Condition : Format("(%s) AND (%s)", {Current, Condition});
}

// ---------------------------------------------------------------------------
// TDSFiltrate

TDSFiltrate::TDSFiltrate(TDataSet* ADataSet) : DataSet(ADataSet) {
  Assert(ADataSet != nullptr, "uComFunctions.TDSFiltrate.Create: ADataset = nil");
  SaveState();
}

TDSFiltrate::~TDSFiltrate() {
  const bool applied = AppliedFilter != SavedFilter || AppliedFiltered != SavedFiltered;
  // The data set must still hold exactly what DoFiltrate recorded; a filter changed since then
  // belongs to somebody else and is kept.
  const bool untouched = DataSet->Filter() == AppliedFilter && DataSet->Filtered() == AppliedFiltered;
  if (Restored || !applied || !untouched) return;
  try {
    DoRestore();
  } catch (const Exception&) {
    // Freeing never fails: a filter that cannot be put back stays as applied.
  }
}

void TDSFiltrate::SaveState() {
  SavedFilter = UpperCase(Trim(DataSet->Filter()));
  SavedFiltered = DataSet->Filtered();
  // Applied equal to saved tells the destructor that nothing has been put on yet.
  AppliedFilter = SavedFilter;
  AppliedFiltered = SavedFiltered;
}

void TDSFiltrate::ApplyFilter() {
  if (DataSet->Filtered()) {
    DataSet->SetFilter(AndFilter(DataSet->Filter(), Condition));
  } else {
    // A filter text that is switched off is replaced, not combined, since it was not restricting
    // the rows; SavedFilter still holds it for DoRestore.
    DataSet->SetFilter(Condition);
    DataSet->SetFiltered(true);
  }
}

void TDSFiltrate::DoFiltrate() {
  ApplyFilter();
  // Read back from the data set, not from Condition, because the destructor compares these values
  // with the data set's own.
  AppliedFilter = DataSet->Filter();
  AppliedFiltered = DataSet->Filtered();
}

void TDSFiltrate::DoRestore() {
  if (SavedFiltered) {
    DataSet->SetFilter(SavedFilter);
    if (!DataSet->Filtered()) DataSet->SetFiltered(true);
  } else {
    // Filtering goes off before the text changes, so the saved but inactive text never takes
    // effect on the rows.
    DataSet->SetFiltered(false);
    DataSet->SetFilter(SavedFilter);
  }
  // Set last: if a step above throws, the destructor may still try to restore.
  Restored = true;
}

// ---------------------------------------------------------------------------
// TRcheckFiltrate

TRcheckFiltrate::TRcheckFiltrate(TDataSet* ADataSet, TField* AMarkField) : TDSFiltrate(ADataSet), MarkField(AMarkField) {
  Assert(AMarkField != nullptr, "uComFunctions.TRcheckFilter.Create: ARcheckField = nil");
  Assert(AMarkField->DataSet() == ADataSet, "uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset");
  // The base constructor has already run SaveState, so SavedFilter is ready for
  // GetMarkFilterValue.
  Condition = GetCheckFldFilter(MarkField);
  MarkFilterValue = GetMarkFilterValue();
  MarkInFilter = !MarkFilterValue.empty();
}

void TRcheckFiltrate::ApplyFilter() {
  if (!DataSet->Filtered()) {
    DataSet->SetFilter(Condition);
    DataSet->SetFiltered(true);
  } else if (SavedFilter.find(UpperCase(MarkField->FieldName())) == std::string::npos) {
    DataSet->SetFilter(AndFilter(DataSet->Filter(), Condition));
  }
}

void TRcheckFiltrate::Restore() {
  DataSet->DisableControls();
  try {
    DoRestore();
  } catch (...) {
    // EnableControls must match DisableControls on the failing path too, or the bound controls
    // would stay frozen; the error then goes on to the caller.
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
}

std::string TRcheckFiltrate::GetMarkFilterValue() const {
  TStringList tokens;
  tokens.QuoteChar = '\'';
  tokens.SetDelimitedText(SavedFilter);
  int i = 0;
  while (i < tokens.Count() && tokens[i] != MarkField->FieldName()) ++i;
  if (i >= tokens.Count()) return std::string();
  ++i;
  while (i < tokens.Count() && tokens[i].empty()) ++i;
  // Only an equals sign standing as its own token counts; another operator, or a filter that ends
  // after the name, gives an empty result.
  if (i >= tokens.Count() || tokens[i] != "=") return std::string();
  for (++i; i < tokens.Count(); ++i)
    if (!Trim(tokens[i]).empty()) return Trim(tokens[i]);
  return std::string();
}
