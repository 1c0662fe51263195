/*
 * Gathers the charges of each client per currency and builds an Excel report from them, with a
 * block of numbered total slots under the clients. For each client ProcessItemData appends detail
 * rows to DS and adds the same amounts to DS_2, the running totals per currency. Before the build
 * ExlRepBeforeBuild has FoldCurrencies cut DS_2 down to the slots there are, then copies it into
 * the dictionary fields. During the build ExlRepFormatCell hides the slots left empty.
 */
#include "EXLChargeCardsRep.h"

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// FoldCurrencies relies on there being five names here (sums[5] and its loops), and SlotPrefixes
// and ExlRepBeforeBuild repeat them, so a new amount touches all of these.
const char* const Amounts[] = {"INC_ACCOUNT", "POSTPONED_ADD_FORM", "INC_CARD_ZK", "POSTPONED_ADD_REAL",
                               "TERMINAL_ADD_CARD"};
const char* const SlotPrefixes[] = {"NAME_CURRENCY_", "INC_ACCOUNT_",        "POSTPONED_ADD_FORM_", "INC_CARD_ZK_",
                                    "POSTPONED_ADD_REAL_", "TERMINAL_ADD_CARD_", "INC_CARD_",           "serv_"};
constexpr int FirstSlotRow = 17, LastSlotRow = 31, ColE = 5, ColM = 13;

void AddAmountFields(TComponent* Owner, TDataSet* Data) {
  for (const char* name : Amounts) AddField(Owner, Data, name, ftFloat);
  // Calculated from the record's other amounts, so no code stores it: 100 in INC_CARD_ZK and 25 in
  // POSTPONED_ADD_REAL give 125, in DS_2 from the summed values.
  AddField(Owner, Data, "INC_CARD", ftFloat)->SetFieldKind(fkCalculated);
  Data->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("INC_CARD")->SetAsFloat(D->FieldByName("INC_CARD_ZK")->AsFloat() +
                                           D->FieldByName("POSTPONED_ADD_REAL")->AsFloat());
  };
}

}  // namespace

TEXLChargeCards::TEXLChargeCards(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spChargeCards = new TOraStoredProc(this);
  spChargeCards->SetName("spChargeCards");
  spChargeCards->SetStoredProcName("OWNER.CARD_BALANCE_PACK.CHARGE_CARDS");
  AddField(this, DS, "ID_CLIENT", ftFloat);
  AddField(this, DS, "NAME_CLIENT", ftString, 100);
  AddField(this, DS, "ID_CURRENCY", ftFloat);
  AddField(this, DS, "NAME_CURRENCY", ftString, 100);
  AddAmountFields(this, DS);
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(this, DS_2, "ID_CURRENCY", ftFloat);
  AddField(this, DS_2, "NAME_CURRENCY", ftString, 40);
  AddAmountFields(this, DS_2);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:L8");
  AddGroup(ExlRep, 1, "A10:L10", "ID_CLIENT");
  ExlRep->Bands().Add(xlrbtMasterData, "A12:M12");
  ExlRep->Bands().Add(xlrbtSummary, "A14:M36");
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
  // Column M is cleared only after the build because ExlRepFormatCell takes the value for
  // FormatByCurrency from it.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "M"); };
}

void TEXLChargeCards::AfterCreate() {
  DS_2->CreateDataSet();
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("CHARGE_CARDS");
  SetDictField("CaptionItog", "");
  // ExlRepBeforeBuild fills only as many slots as DS_2 has rows. With 3 currencies, slots 4 to 15
  // keep the empty text set here.
  for (int i = 1; i <= Slots; ++i)
    for (const char* prefix : SlotPrefixes) SetDictField(prefix + IntToStr(i), "");
}

void TEXLChargeCards::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{7, 11});
}

void TEXLChargeCards::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  for (auto [name, value] : {std::pair{"P_CORR_ACCOUNT", CorrAccount}, {"P_DISCARDING_ACCOUNT", DiscardingAccount},
                             {"P_CORR_CARD", CorrCard}, {"P_DISCARDING_CARD", DiscardingCard},
                             {"P_RETURN_POSTPONED_ADD", ReturnPostponedAdd}})
    spChargeCards->ParamByName(name)->SetAsFloat(value ? 1 : 0);
}

void TEXLChargeCards::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = spChargeCards;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    bool any = false;
    // Each amount is tested by itself, not their sum, so a row with 50 and -50 stays. A row of
    // zeros reaches neither DS nor DS_2 and takes up no slot.
    for (const char* name : Amounts) any = any || Num(cursor, name) != 0;
    if (!any) continue;
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsFloat(Item->GetID());
    DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
    DS->FieldByName("ID_CURRENCY")->SetAsFloat(Num(cursor, "ID_CURRENCY"));
    DS->FieldByName("NAME_CURRENCY")->SetAsString(Text(cursor, "NAME_CURRENCY"));
    for (const char* name : Amounts) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->Post();
    // Locate leaves DS_2 on the row it finds, so Edit adds to that currency: 200 from earlier
    // clients and 50 here make 250. The Post below ends either branch.
    if (DS_2->Locate("ID_CURRENCY", Variant(Num(cursor, "ID_CURRENCY")))) {
      DS_2->Edit();
      for (const char* name : Amounts)
        DS_2->FieldByName(name)->SetAsFloat(DS_2->FieldByName(name)->AsFloat() + Num(cursor, name));
    } else {
      DS_2->Append();
      DS_2->FieldByName("ID_CURRENCY")->SetAsFloat(Num(cursor, "ID_CURRENCY"));
      DS_2->FieldByName("NAME_CURRENCY")->SetAsString(Text(cursor, "NAME_CURRENCY"));
      for (const char* name : Amounts) DS_2->FieldByName(name)->SetAsFloat(Num(cursor, name));
    }
    DS_2->Post();
  }
}

// Sums the surplus rows before deleting them. With 17 currencies, rows 15 to 17 are summed, 14
// rows remain and the new row is the 15th. With exactly 15, the last one alone turns into the
// "others" row; with 14 or fewer the sums stay 0 and nothing is added.
void TEXLChargeCards::FoldCurrencies() {
  double sums[5] = {0, 0, 0, 0, 0};
  int row = 0;
  for (DS_2->First(); !DS_2->Eof(); DS_2->Next())
    if (++row >= Slots)
      for (size_t i = 0; i < 5; ++i) sums[i] += DS_2->FieldByName(Amounts[i])->AsFloat();
  // Deleting from the end removes just the rows summed above, those from the 15th on.
  while (DS_2->RecordCount() > Slots - 1) {
    DS_2->Last();
    DS_2->Delete();
  }
  bool any = false;
  for (double s : sums) any = any || s != 0;
  if (!any) return;
  DS_2->Append();
  DS_2->FieldByName("ID_CURRENCY")->SetAsFloat(OthersCurrency);
  DS_2->FieldByName("NAME_CURRENCY")->SetAsString(TranslateAplText(rrstrOthers));
  for (size_t i = 0; i < 5; ++i) DS_2->FieldByName(Amounts[i])->SetAsFloat(sums[i]);
  DS_2->Post();
}

void TEXLChargeCards::ExlRepBeforeBuild(TEXLReport*) {
  // Has to precede the loop, which numbers every row of DS_2 and would otherwise run past slot 15.
  FoldCurrencies();
  SetDictField("CAPTIONITOG", TranslateAplText(rrstrTotalOfService) + ":");
  int i = 0;
  for (DS_2->First(); !DS_2->Eof(); DS_2->Next()) {
    const std::string n = IntToStr(++i);
    SetDictField("NAME_CURRENCY_" + n, DS_2->FieldByName("NAME_CURRENCY")->AsString());
    for (const char* name : {"INC_ACCOUNT", "POSTPONED_ADD_FORM", "INC_CARD_ZK", "POSTPONED_ADD_REAL",
                             "TERMINAL_ADD_CARD", "INC_CARD"})
      SetDictField(std::string(name) + "_" + n, DS_2->FieldByName(name)->AsString());
    SetDictField("serv_" + n, FormatFloat("0", DS_2->FieldByName("ID_CURRENCY")->AsFloat()));
  }
}

void TEXLChargeCards::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                       int TemplateRow) {
  // TemplateRow identifies the slot, while Row is its place in the output, which depends on the
  // rows above it. Rows 17 to 31 match the 15 slots.
  if (Col == ColE && TemplateRow >= FirstSlotRow && TemplateRow <= LastSlotRow && Trim(VarToStr(Value)).empty())
    Sheet.Range("A" + IntToStr(Row) + ":M" + IntToStr(Row)).SetRowHeight(0);
  if (Col == ColM && Band && (Band->BandType() == xlrbtSummary || Band->BandType() == xlrbtMasterData))
    FormatByCurrency(*this, Sheet, Row, "F", "K", Value);
}
