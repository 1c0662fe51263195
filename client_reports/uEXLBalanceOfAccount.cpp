/*
 * Copies the account balances of each client into DS, one record per service row, and formats the
 * sheet by values carried in a helper column. ProcessItemData can extend the client text with a
 * line on an exceeded threshold and a line of contact data. During the build the cell callback
 * reads column O to mark captions and to format amounts. Once the build is over, O is cleared and
 * the threshold columns are removed if they are not wanted.
 */
#include "uEXLBalanceOfAccount.h"

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLBalanceOfAccount::TEXLBalanceOfAccount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocBalanceOfAccount = new TOraStoredProc(this);
  stprocBalanceOfAccount->SetName("stprocBalanceOfAccount");
  stprocBalanceOfAccount->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_BALANCE_OF_ACCOUNT");
  // This text is also the group key, so rows belong together as long as the caption and its added
  // lines are the same.
  AddField(this, DS, "client", ftString, 911);
  AddField(this, DS, "service_name", ftString, 255);
  AddField(this, DS, "balance_account", ftFloat);
  AddField(this, DS, "overdraft", ftFloat);
  AddField(this, DS, "size_overdraft", ftString, 20);
  for (const char* name : {"dl_inform_barrier", "dl_alarm_barrier", "wl_inform_barrier", "wl_alarm_barrier",
                           "ml_inform_barrier", "ml_alarm_barrier"})
    AddField(this, DS, name, ftFloat);
  AddField(this, DS, "signal_status", ftInteger);
  AddField(this, DS, "TEMP_CREDIT", ftFloat);
  AddField(this, DS, "id_service", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O5");
  AddGroup(exlrptMain, 1, "A6:O6", "client", "A8:O8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:O7");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:O22");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (!b) return;
    if (b->BandType() == xlrbtGroupHeader) {
      // Without contact info the caption has no added lines, so its row gets a fixed height; with
      // it the height is left alone.
      if (!ShowContactInfo) {
        if (c == 1) s.Range("A" + IntToStr(r)).SetRowHeight(14);
      } else if (c == 15) {
        // In the header row column O carries the signal status. Status 1 or 2 turns the caption in
        // B bold and red, 255 being red in Excel's colour order.
        const std::string status = Trim(VarToStr(v));
        if (status == "1" || status == "2") {
          auto cell = s.Range("B" + IntToStr(r));
          cell.Font().SetColor(255);
          cell.Font().SetBold(true);
        }
      }
    } else if (b->BandType() == xlrbtMasterData && c == 15) {
      // In a data row the same column holds the value handed to FormatByCurrency for the cells D
      // to M.
      FormatByCurrency(*this, s, r, "D", "M", v);
    }
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) {
    // Has to wait for the end of the build, because the cell callback reads O. It also has to
    // precede the deletion below: removing the six columns H to M would shift O to I.
    ClearColumn(s, "O");
    if (!ShowInfoThreshold) s.Range("H:M").Delete(xlShiftToLeft);
  };
}

void TEXLBalanceOfAccount::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("BalanceOfAccount");
}

void TEXLBalanceOfAccount::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 7, 12});
}

void TEXLBalanceOfAccount::Prepare() {
  // Incremented before use, so the seven texts are numbered 1 to 7 in the order listed.
  int n = 0;
  for (std::string_view text : {rrstrSymbols, rrstr_smb_Client, rrstrCD_smb_DayLimit, rrstrCD_smb_WeekLimit,
                                rrstrCD_smb_MonthLimit, rrstrCD_smb_SignalThreshold, rrstrCD_smb_InformThreshold})
    SetSummaryDataInfo(TranslateAplText(text), ++n);
  TEXLBaseAmountRep::Prepare();
}

void TEXLBalanceOfAccount::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  stprocBalanceOfAccount->ParamByName("P_ISNULLREMAINS")->SetAsInteger(HideNullRemains ? 1 : 0);
  stprocBalanceOfAccount->ParamByName("P_SHOW_CONTACT_INFO")->SetAsInteger(ShowContactInfo ? 1 : 0);
}

void TEXLBalanceOfAccount::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = stprocBalanceOfAccount;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    std::string extra;
    // Read even without contact info, because the record stores it in either case.
    const int status = static_cast<int>(Num(cursor, "signal_status"));
    if (ShowContactInfo) {
      std::string exceeded = status == 2   ? TranslateAplText(rrstrCD_ExceededIT) + " "
                             : status == 1 ? TranslateAplText(rrstrCD_ExceededSP) + " "
                                           : std::string();
      // The line break is added just when there is text, so a client without a signal gets no
      // blank line.
      if (!exceeded.empty()) exceeded = "\n" + exceeded;
      std::string contact;
      const std::string fio = Text(cursor, "contact_fio");
      // The trimmed name decides whether there is a contact, so a name of blanks counts as none.
      if (!Trim(fio).empty()) contact = TranslateAplText(rstrCD_CFace) + ": " + fio;
      // Phone and fax are tested for null, not for empty text, and each brings its own leading
      // space and label. They can therefore form the contact line without a name.
      if (!cursor->FieldByName("phone")->IsNull())
        contact += " " + AnsiLowerCase(TranslateAplText(rstrCD_ShortTelephone)) + ": " + Text(cursor, "phone");
      if (!cursor->FieldByName("fax")->IsNull())
        contact += " " + AnsiLowerCase(TranslateAplText(rstrCD_Fax)) + ": " + Text(cursor, "fax");
      if (!contact.empty()) contact = "\n" + contact;
      extra = exceeded + contact;
    }
    DS->Append();
    // A full text has up to three lines: the caption, the exceeded threshold and the contact data.
    DS->FieldByName("client")->SetAsString(Item->GetCaption() + extra);
    DS->FieldByName("service_name")->SetAsString(Text(cursor, "service_name"));
    DS->FieldByName("balance_account")->SetAsFloat(Num(cursor, "balance_account"));
    DS->FieldByName("overdraft")->SetAsFloat(Num(cursor, "overdraft"));
    DS->FieldByName("size_overdraft")->SetAsString(Text(cursor, "size_overdraft"));
    for (const char* name : {"dl_inform_barrier", "dl_alarm_barrier", "wl_inform_barrier", "wl_alarm_barrier",
                             "ml_inform_barrier", "ml_alarm_barrier", "TEMP_CREDIT", "id_service"})
      DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->FieldByName("signal_status")->SetAsInteger(status);
    DS->Post();
  }
}
