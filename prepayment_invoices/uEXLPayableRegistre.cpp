/*
 * Fills a register of invoices grouped by client, copying a stored procedure's rows into DS and
 * laying them out through the bands of a template sheet. The constructor defines the columns, sort
 * order and bands, and AfterCreate ties them to the report. ProcessItemData then appends the rows
 * of one item, and DoAfterBuild adjusts the finished sheet.
 */
#include "uEXLPayableRegistre.h"

#include "Excel.h"
#include "Ora.h"
#include "SysUtils.h"

TEXLPayableRegistre::TEXLPayableRegistre(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseDRZKPaybleRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spPayableRegister = new TOraStoredProc(this);
  spPayableRegister->SetName("spPayableRegister");
  spPayableRegister->SetStoredProcName("OWNER.PCK_DRZK_PBL_MAIN.PAYABLE_REGISTER");
  AddDSField("client_id", ftInteger);
  AddDSField("client_status", ftInteger);
  AddDSField("date_of", ftDateTime);
  AddDSField("period", ftString, 100);
  AddDSField("amount", ftFloat);
  AddDSField("vat_amount", ftFloat);
  AddDSField("client_caption", ftString, 255);
  AddDSField("Num", ftString, 100);
  AddDSField("InvoiceCaption", ftString, 100);
  AddDSField("account_type", ftInteger);
  AddDSField("PayableType", ftString, 20);
  // Keeps the rows of one client next to each other, which the group band keyed on client_caption
  // relies on to form one group per client.
  DS->SetIndexFieldNames("client_id;client_status");

  exlrptPayableRegister = new TEXLReport(this);
  exlrptPayableRegister->SetName("exlrptPayableRegister");
  // The ranges are rows of the template sheet and have to follow its layout: 1 to 3 title, 4 to 6
  // group header, 7 the invoice row, 8 and 9 group footer, 10 to 13 summary.
  exlrptPayableRegister->Bands().Add(xlrbtTitle, "A1:I3");
  TEXLReportBand& header = exlrptPayableRegister->Bands().Add(xlrbtGroupHeader, "A4:I6", 1);
  header.KeyField = "client_caption";
  header.SetFooter(&exlrptPayableRegister->Bands().Add(xlrbtGroupFooter, "A8:I9", 1));
  exlrptPayableRegister->Bands().Add(xlrbtMasterData, "A7:I7");
  exlrptPayableRegister->Bands().Add(xlrbtSummary, "A10:I13");
  exlrptPayableRegister->Dictionary().Add("client");
}

void TEXLPayableRegistre::AfterCreate() {
  // Set before the inherited AfterCreate, which fills a dictionary field and names the template
  // file.
  EXLReport = exlrptPayableRegister;
  TEXLBaseDRZKPaybleRep::AfterCreate();
  exlrptPayableRegister->SetDataSet(DS);
  exlrptPayableRegister->SetTemplSheet("payable_register");
  SetDictField("title", "Книга счетов");
}

std::string TEXLPayableRegistre::KindText(int Kind) {
  switch (Kind) {
    case 0: return "на сумму";
    case 1: return "за период";
    case 2: return "на предмет";
    case 3: return "по договору";
    default: return {};
  }
}

// Expects the procedure to be open already for this item, as it only walks the rows. DS is not
// cleared, so the rows of successive items add up; an item without invoices adds none.
void TEXLPayableRegistre::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = spPayableRegister;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const int kind = cursor->FieldByName("account_type")->AsInteger();
    DS->Append();
    DS->FieldByName("client_id")->SetValue(Item->Keys[0]);
    DS->FieldByName("client_status")->SetValue(Item->Keys[1]);
    DS->FieldByName("date_of")->SetValue(cursor->FieldByName("date_payable")->Value());
    std::string period;
    // Only kinds 1 and 3 show a period, and only when a begin date is present; otherwise the
    // column gets an empty text. In the format, "nn" stands for the minutes.
    if ((kind == 1 || kind == 3) && !cursor->FieldByName("begin_acnt_prd")->IsNull())
      period = FormatDateTime("dd.mm.yyyy hh:nn:ss", cursor->FieldByName("begin_acnt_prd")->AsDateTime()) + " - " +
               FormatDateTime("dd.mm.yyyy hh:nn:ss", cursor->FieldByName("end_acnt_prd")->AsDateTime());
    DS->FieldByName("period")->SetAsString(period);
    DS->FieldByName("amount")->SetValue(cursor->FieldByName("amount")->Value());
    DS->FieldByName("vat_amount")->SetValue(cursor->FieldByName("vat_amount")->Value());
    // Built from the item's keys, not from the cursor, so it is the same on each row of the item:
    // id 15 and name "Альфа" give "[15] Альфа".
    DS->FieldByName("client_caption")->SetAsString("[" + VarToStr(Item->Keys[0]) + "] " + VarToStr(Item->Keys[2]));
    DS->FieldByName("Num")->SetAsString(cursor->FieldByName("caption_number")->AsString());
    DS->FieldByName("InvoiceCaption")->SetAsString(cursor->FieldByName("invoice_caption")->AsString());
    DS->FieldByName("account_type")->SetAsInteger(kind);
    DS->FieldByName("PayableType")->SetAsString(KindText(kind));
    DS->Post();
  }
}

void TEXLPayableRegistre::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseDRZKPaybleRep::DoAfterBuild(Sender, Sheet, Row, Col);
  // A width of 0 hides the column but leaves it in place, so the columns after it keep their
  // letters.
  if (!ShowKind) Sheet.Range("H:H").EntireColumn().SetColumnWidth(0);
}
