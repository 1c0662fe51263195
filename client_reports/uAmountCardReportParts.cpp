#include "uAmountCardReportParts.h"

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uEXL_functions.h"

namespace AmountCardReport {

TField* AddField(TComponent* Owner, TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(Owner, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DataSet);
  return field;
}

void AddGroup(TEXLReport* Report, int Group, const std::string& HeaderRange, const std::string& KeyField,
              const std::string& FooterRange) {
  TEXLReportBand& header = Report->Bands().Add(xlrbtGroupHeader, HeaderRange, Group);
  header.KeyField = KeyField;
  if (!FooterRange.empty()) header.SetFooter(&Report->Bands().Add(xlrbtGroupFooter, FooterRange, Group));
}

double Num(TDataSet* Cursor, const char* Field) {
  TField* field = Cursor->FieldByName(Field);
  return field->IsNull() ? 0.0 : field->AsFloat();
}

std::string Text(TDataSet* Cursor, const char* Field) {
  TField* field = Cursor->FieldByName(Field);
  return field->IsNull() ? std::string() : field->AsString();
}

std::string DayLimitText(TDataSet* Cursor) { return Num(Cursor, "DAY_LIMIT") != 0 ? Text(Cursor, "DAY_LIMIT") : ""; }

void FormatByCurrency(TEXLBaseAmountRep& Module, TWorksheet& Sheet, int Row, const std::string& From,
                      const std::string& To, const Variant& Currency) {
  const std::string format = Trim(VarToStr(Currency)) == "1" ? Module.GetCostFormat() : Module.GetAmountFormat();
  Sheet.Range(From + IntToStr(Row) + ":" + To + IntToStr(Row)).SetNumberFormat(format);
}

void ClearColumn(TWorksheet& Sheet, const std::string& Column) { Sheet.Range(Column + ":" + Column).Clear(); }

std::string ContractText(const std::string& Contract) {
  if (Contract.empty()) return {};
  return TranslateAplText(rrstrContract) + ":" + Contract;
}

}  // namespace AmountCardReport
