/*
 * Builds the report of postponed card operations. The constructor defines the fields of DS and
 * lays out the sheet's bands, and AfterCreate ties the two together. For each client SetItemParams
 * passes the period and options to the procedure, and ProcessItemData copies its rows into DS as
 * ready text. While the sheet is filled, helper column N decides the number format of column I,
 * and DoAfterBuild empties it at the end.
 */
#include "uSleppingTask.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

const char* const rrstrPartly = "частично";
const char* const rstrOverdue = "Просрочено";
const char* const rrstr_abrDepRepl = "ОП";
const char* const rrstr_abrDepReplOS = "ОС";

std::string DateText(TField* Field, const char* Format) {
  // A null date becomes empty text; formatting it would print the zero date.
  return Field->IsNull() ? std::string() : FormatDateTime(Format, Field->AsDateTime());
}

}  // namespace

TEXLSleppingTask::TEXLSleppingTask(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocGetOpHistory = new TOraStoredProc(this);
  stprocGetOpHistory->SetName("stprocGetOpHistory");
  stprocGetOpHistory->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_OP_HISTORY");
  // The fields belong to DS from construction on, because Prepare creates the data set from them.
  // Dates are strings here, as ProcessItemData formats them itself.
  auto add = [this](const char* Name, TFieldType Type, int Size = 0) {
    TField* field = CreateFieldOfType(this, Type, Size);
    field->SetFieldName(Name);
    field->SetDataSet(DS);
  };
  add("client_id", ftFloat);
  for (const char* name : {"client_name", "card_gr_num", "date_create", "state_name", "begin_period", "end_period",
                           "end_deadline", "service_name"})
    add(name, ftString, 255);
  add("service_count", ftFloat);
  add("date_exec", ftString, 255);
  add("type_oper", ftString, 20);
  add("id_service", ftFloat);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:M7");
  // Client is the outer group and card the inner one, and a change of the key field starts a new
  // group. Rows of one client or card must therefore be adjacent in DS: clients are, being
  // appended item by item, while cards follow the procedure's order.
  TEXLReportBand& client = ExlRep->Bands().Add(xlrbtGroupHeader, "A8:M9", 1);
  client.KeyField = "client_id";
  TEXLReportBand& card = ExlRep->Bands().Add(xlrbtGroupHeader, "A10:M10", 2);
  card.KeyField = "card_gr_num";
  // This band reaches column N, one further than the others, to carry the value the format handler
  // below reads.
  ExlRep->Bands().Add(xlrbtMasterData, "A11:N11");
  card.SetFooter(&ExlRep->Bands().Add(xlrbtGroupFooter, "A12:M12", 2));
  client.SetFooter(&ExlRep->Bands().Add(xlrbtGroupFooter, "A13:M13", 1));
  ExlRep->Bands().Add(xlrbtSummary, "A14:M25");
  // The flag column N holds the service: the money service's count takes the cost digits.
  ExlRep->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                int) {
    if (!Band || Band->BandType() != xlrbtMasterData || Col != GetColumnNumber("N")) return;
    Sheet.Cells(Row, GetColumnNumber("I")).SetNumberFormat(VarToStr(Value) == "1" ? GetCostFormat()
                                                                                  : GetAmountFormat());
  };
}

void TEXLSleppingTask::AfterCreate() {
  // The report and its data set are attached before the inherited step, which sets dictionary
  // fields and the template file; the sheet is chosen once that file is known.
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AmountPostponedAdditions");
}

void TEXLSleppingTask::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // The groups are added to those the inherited step has set, so it has to run first.
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 11});
}

void TEXLSleppingTask::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The options go straight to this procedure by exact name, so a missing parameter is an error
  // here, unlike the period and client parameters of the base, which are skipped.
  auto set = [this](const char* Name, int Value) { stprocGetOpHistory->ParamByName(Name)->SetAsInteger(Value); };
  set("P_GENERATED_OP", ShowGenerated ? 1 : 0);
  set("P_SEND_OP", ShowSent ? 1 : 0);
  set("P_REALIZED_OP", ShowRealized ? 1 : 0);
  set("P_RETURNED_OP", ShowReturned ? 1 : 0);
  set("P_END_DEADLINE", Deadline);
  set("P_SHOW_OP", ShowOP);
  set("P_SHOW_OS", ShowOS);
}

void TEXLSleppingTask::ProcessItemData(TDBItem* Item) {
  TEXLBaseAmountRep::ProcessItemData(Item);
  TDataSet* cursor = stprocGetOpHistory;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    auto in = [cursor](const char* Name) { return cursor->FieldByName(Name); };
    const double count = in("SERVICE_COUNT")->AsFloat();
    const double initial = in("INITIAL_SUMM")->AsFloat();
    std::string state = in("STATE_NAME")->AsString();
    // Marks an operation whose amount differs from its initial one: initial 100 and count 60 add
    // the mark, while 100 and 100, or an initial of 0 (also a null), do not.
    if (initial != 0 && initial != count) state += " (" + TranslateAplText(rrstrPartly) + ")";
    DS->Append();
    // ID and caption come from the item, not the cursor, so the client group's key is the same on
    // all its rows.
    DS->FieldByName("client_id")->SetAsFloat(Item->GetID());
    DS->FieldByName("client_name")->SetAsString(Item->Caption);
    DS->FieldByName("card_gr_num")->SetAsString(in("NUMBER_CARD")->AsString());
    DS->FieldByName("date_create")->SetAsString(DateText(in("CREATE_TIME"), "dd.mm.yyyy hh:nn:ss"));
    DS->FieldByName("state_name")->SetAsString(state);
    DS->FieldByName("begin_period")->SetAsString(DateText(in("BEGIN_PERIOD"), "dd.mm.yyyy"));
    DS->FieldByName("end_period")->SetAsString(DateText(in("END_PERIOD"), "dd.mm.yyyy"));
    // Only the value 1 prints the overdue mark, in lower case and brackets; a null reads as 0 and
    // leaves the cell empty.
    DS->FieldByName("end_deadline")
        ->SetAsString(in("END_DEADLINE")->AsInteger() == 1
                          ? "(" + AnsiLowerCase(TranslateAplText(rstrOverdue)) + ")"
                          : std::string());
    DS->FieldByName("service_name")->SetAsString(in("SERVICE_NAME")->AsString());
    DS->FieldByName("service_count")->SetAsFloat(count);
    DS->FieldByName("date_exec")->SetAsString(DateText(in("OPERATION_DATE"), "dd.mm.yyyy"));
    // The sign tells the kind: zero and above is a top-up, below zero a write-off.
    DS->FieldByName("type_oper")->SetAsString(TranslateAplText(count >= 0 ? rrstr_abrDepRepl : rrstr_abrDepReplOS));
    DS->FieldByName("id_service")->SetAsFloat(in("ID_SERVICE")->AsFloat());
    DS->Post();
  }
}

void TEXLSleppingTask::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  // By now the handler has used N for the formats of column I. ClearContents removes only the
  // values of N, so those formats stay, and the inherited step then works on the cleared sheet.
  Sheet.Range("N:N").ClearContents();
  TEXLBaseAmountRep::DoAfterBuild(Sender, Sheet, Row, Col);
}
