/*
 * Builds PIN envelopes from the rows a stored procedure returns for each card. SettableTemplate
 * selects the layout: one envelope per record of DS, or three side by side per record of DS_2,
 * each with its own sheet and band range. It must be set before Prepare, because CountItem packs
 * DS_2 only when it is on. During the build the last row of every envelope block is noted in
 * EnvelopeRows, from which DoAfterBuild sets page breaks and row heights.
 */
#include "udmEXLPINCardReport.h"

#include "LangPack.h"

namespace {


}  // namespace

TdmEXLPINCardReport::TdmEXLPINCardReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "PIN_COD", ftString, 8);
  AddField(DS, "GR_NOMER", ftString, 20);
  AddField(DS, "CLIENT_NAME", ftString, 4000);
  AddField(DS, "EMT_FIRM_NAME", ftString, 255);
  AddField(DS, "pin_cod_online", ftString, 20);
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  // One record holds three envelopes, so each field exists three times, with the suffixes _1 to
  // _3.
  for (int k = 1; k <= 3; ++k) {
    const std::string n = "_" + IntToStr(k);
    AddField(DS_2, "GRAFNUM" + n, ftString, 20);
    AddField(DS_2, "OWNER" + n, ftString, 100);
    AddField(DS_2, "PIN_COD" + n, ftString, 8);
    AddField(DS_2, "GR_NOMER" + n, ftString, 20);
    AddField(DS_2, "CLIENT_NAME" + n, ftString, 4000);
    AddField(DS_2, "EMT_FIRM_NAME" + n, ftString, 255);
    AddField(DS_2, "PIN_COD_ONLINE" + n, ftString, 20);
  }
  ospGetCardPIN = NewCardProc("ospGetCardPIN", "CARDS_PACK.GET_CARD_PIN");
  exlrepMain = new TEXLReport(this);
  exlrepMain->SetName("exlrepMain");
  EXLReport = exlrepMain;
  exlrepMain->Bands().Add(xlrbtMasterData, "A1:K11");
  exlrepMain->OnBeforeBuild = [this](TEXLReport*) {
    // Rows noted by an earlier build would put page breaks in the wrong places.
    EnvelopeRows.clear();
    if (SettableTemplate) GetBandByType(xlrbtMasterData, 1)->SetRange("A1:AF13");
  };
  exlrepMain->OnFormatCell = [this](TEXLReportBand*, const Variant&, TWorksheet&, int c, int r, int t) {
    // 11 and 13 are the last template rows of the two band ranges. Testing column 1 alone notes
    // each block once.
    if (c == 1 && t == (SettableTemplate ? 13 : 11)) EnvelopeRows.push_back(r);
  };
}

void TdmEXLPINCardReport::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrepMain->SetTemplSheet("CardPIN");
  DS_2->CreateDataSet();
}

void TdmEXLPINCardReport::SetSettableTemplate(bool Value) {
  SettableTemplate = Value;
  exlrepMain->SetTemplSheet(Value ? "CardPIN_Gor" : "CardPIN");
  exlrepMain->SetDataSet(Value ? DS_2 : DS);
}

void TdmEXLPINCardReport::Prepare() {
  // The window greys the report at its opening only: the switch may have
  // changed since, and envelopes carry nothing but the codes.
  if (!IsPinView()) throw Exception("TdmEXLPINCardReport.Prepare: " + TranslateAplText(rstr_PD_PinViewOff));
  // Recreated empty before the base call, so that the slots start from nothing.
  DS_2->Close();
  DS_2->CreateDataSet();
  TEXLBaseCardReportDM::Prepare();
  exlrepMain->SetDataSet(SettableTemplate ? DS_2 : DS);
  // Filling leaves DS_2 on its last record.
  DS_2->First();
}

void TdmEXLPINCardReport::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "PGRAPH_NUM");
  p->Open();
  for (; !p->Eof(); p->Next()) {
    const Variant card = GraphicNumberCell(Item->Keys[0].AsString());
    auto text = [p](const char* name) { return Variant(p->FieldByName(name)->AsString()); };
    DS->AppendRecord({card, Item->Keys[1], text("PIN_COD"), text("GR_NOMER"), text("CLIENT_NAME"),
                      text("EMT_FIRM_NAME"), text("pin_cod_online")});
    if (!SettableTemplate) continue;
    int slot = 1;
    // Only the current record is examined, and a blank GRAFNUM means a free slot, so the card
    // number must not be blank. Five cards give one record with slots 1 to 3 filled and a second
    // with slots 1 and 2.
    if (DS_2->IsEmpty() || Trim(DS_2->FieldByName("GRAFNUM_1")->AsString()).empty()) {
      DS_2->Append();
    } else if (Trim(DS_2->FieldByName("GRAFNUM_2")->AsString()).empty()) {
      slot = 2;
      DS_2->Edit();
    } else if (Trim(DS_2->FieldByName("GRAFNUM_3")->AsString()).empty()) {
      slot = 3;
      DS_2->Edit();
    } else {
      DS_2->Append();
    }
    const std::string n = "_" + IntToStr(slot);
    DS_2->FieldByName("GRAFNUM" + n)->SetValue(card);
    DS_2->FieldByName("OWNER" + n)->SetValue(Item->Keys[1]);
    // Items not chosen are left null and print as blanks; GRAFNUM and OWNER are set regardless.
    if (ShowPIN) DS_2->FieldByName("PIN_COD" + n)->SetValue(text("PIN_COD"));
    if (ShowGraphNumber) DS_2->FieldByName("GR_NOMER" + n)->SetValue(text("GR_NOMER"));
    if (ShowClientName) DS_2->FieldByName("CLIENT_NAME" + n)->SetValue(text("CLIENT_NAME"));
    if (ShowFirmName) DS_2->FieldByName("EMT_FIRM_NAME" + n)->SetValue(text("EMT_FIRM_NAME"));
    if (ShowOnlinePIN) DS_2->FieldByName("PIN_COD_ONLINE" + n)->SetValue(text("pin_cod_online"));
    DS_2->Post();
  }
}

std::vector<double> TdmEXLPINCardReport::RowUpHeights(int RowUp) {
  if (RowUp <= 0) return {};
  // Excel allows a row about 409 points at most, so the shift is spread over up to three rows of
  // 400. 950 gives 400, 400 and 150; 1200 is cut to 999 and gives 400, 400 and 199.
  if (RowUp <= 400) return {double(RowUp)};
  if (RowUp <= 800) return {400, double(RowUp - 400)};
  return {400, 400, double(std::min(RowUp, 999) - 800)};
}

void TdmEXLPINCardReport::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  THPageBreaks breaks = Sheet.HPageBreaks();
  for (int r : EnvelopeRows) {
    // A break goes above the given row, so r + 1 makes the next envelope start a page.
    breaks.Add(Sheet.Range("A" + IntToStr(r + 1)));
    if (!SettableTemplate) continue;
    const std::vector<double> heights = RowUpHeights(RowUp);
    // A block has 13 rows, so one ending at r starts at r - 12: for r = 26 the heights go to rows
    // 14, 15 and 16 at most.
    for (size_t i = 0; i < heights.size(); ++i)
      Sheet.Range("A" + IntToStr(r - 12 + static_cast<int>(i))).EntireRow().SetRowHeight(heights[i]);
  }
  EnvelopeRows.clear();
}
