// The tax invoice of an invoice for advance payment: the invoice's lines
// and the requisites of seller and client laid out by the tax-document
// library, booked in the sales book, stored and linked to the invoice, and
// shown or saved with its waybill.
#include <cmath>

#include "DBClient.h"
#include "FactInterface.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uFactura.h"
#include "uINIConfig.h"
#include "uOraFunctions.h"
#include "udmexlReportGenerate.h"

namespace {

// A divider appears only beside a part that exists. Prefix "A", divider "-", number 15, divider
// "/" and suffix "2" give "A-15/2"; with an empty prefix the result is "15/2".
std::string FormatNumberText(const std::string& Prefix, const std::string& PrefDivider, int Number,
                             const std::string& SuffDivider, const std::string& Suffix) {
  return (Prefix.empty() ? "" : Prefix + PrefDivider) + IntToStr(Number) + (Suffix.empty() ? "" : SuffDivider + Suffix);
}

}  // namespace

// The work runs in a fixed order: lines, checks that may stop it, the library's data sets, the
// booking with its commit, then windows and files. WantedKinds and SaveKinds are bit masks, so 6
// means both documents. What follows the commit cannot undo the booking, and the line count is
// returned even if a window is refused or a file is not written.
int TdmexlReportGenerate::CreateTaxDocuments(const TTaxRequest& R, bool& NumberExists) {
  NumberExists = false;
  const std::string numberText = FormatNumberText(R.Prefix, R.PrefDivider, R.Number, R.SuffDivider, R.Suffix);
  // Comes first because it fills ds, which the sum and the line loop below walk.
  const int lines = BuildLines(R.IsCreate ? 1 : 0);
  // Without a beginning of the period the invoice's own date serves as both ends. The end is
  // chosen by the same test on BEGIN_ACNT_PRD, so the two ends come from the same source.
  const Variant begin = qryPayable->FieldByName("BEGIN_ACNT_PRD")->IsNull() ? qryPayable->FieldByName("DATE_PAYABLE")->Value()
                                                                            : qryPayable->FieldByName("BEGIN_ACNT_PRD")->Value();
  const Variant end = qryPayable->FieldByName("BEGIN_ACNT_PRD")->IsNull() ? qryPayable->FieldByName("DATE_PAYABLE")->Value()
                                                                          : qryPayable->FieldByName("END_ACNT_PRD")->Value();
  // The way out for every "nothing made" case: an open transaction is rolled back and the 0 is
  // what the caller gets.
  auto fail = [this] {
    if (Session->InTransaction()) Session->Rollback();
    return 0;
  };
  // The server is asked only when creating. An answer other than 1 does not stop the work by
  // itself: CHECK_UNIQUE_SF_NUM must also be 1, otherwise a repeated number is accepted. This is
  // the one place that sets NumberExists.
  if (R.IsCreate && opBglPack->ExecProc("IS_SF_NUMBER_UNIQUE", {Variant(R.Number), Variant(R.DocDate)}).AsInteger() != 1) {
    TOraPackage param(nullptr);
    param.SetSession(Session);
    param.SetPackageName("OWNER.PARAM_PACK");
    fSetShemaComponent(&param, FSchemaName);
    if (param.VariableByName("CHECK_UNIQUE_SF_NUM").AsInteger() == 1) {
      NumberExists = true;
      return fail();
    }
  }
  // Nothing to invoice, or a period that sums to zero: nothing is made.
  double sum = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) sum += ds->FieldByName("AMOUNT_WITH_DISCOUNT")->AsFloat();
  // Lines may cancel out, as 100 and -100 do. The limit of 0.005 is half of the smallest amount
  // with two decimals, so a leftover of floating-point addition still counts as zero. Other
  // account types go on with a zero sum.
  if (lines == 0 || ((AccountType == 1 || AccountType == 3) && std::fabs(sum) < 0.005)) return fail();

  std::shared_ptr<IFactura> factura;
  if (!GetFacturaInterfaceChecked(factura)) throw Exception("can't get interface \"IFactura\"");
  factura->Connect(Session, FSchemaName);
  factura->SetSession(Session);
  factura->SetSchema(FSchemaName);
  // Both data sets come from factura: one row for the parties, one per invoice line. The waybill
  // later receives copies of the same rows, so the two documents agree.
  TClientDataSet* clients = factura->GetClientDS();
  TClientDataSet* trn = factura->GetTrnDS();
  const bool otherBuyer = GetUseOtherClientForBuyer();
  // Used in the service names only. The basis text below keeps to the client's contract even when
  // another firm is the buyer.
  const std::string contract = otherBuyer ? Buyer.Contract : Client.Contract;
  // The proxy wording needs both conditions: a client without a contract and the setting at "1".
  const std::string basis = Client.Contract.empty() && GetSettingsIni().ReadString("FACT_SETTINGS", "KZKH_IsByProxy", "0") == "1"
                                ? "по доверенности "
                                : "на основании договора(контракта) " + Client.Contract;
  std::string payments;
  // Only mode 2 asks for the payment orders; otherwise the text stays empty. The date limit is the
  // last millisecond of the document's day: floor drops the time, and 86400000 is the milliseconds
  // in a day, so 45000.6 becomes 23:59:59.999 of day 45000.
  if (GetAskUseRemark() == 2)
    payments = opPayable
                   ->ExecProc("GET_PAYAMENT_ORDER_LIST",
                              {Variant(PayableID),
                               GetPaymentOnlyToEnd() ? Variant(TDateTime(std::floor(R.DocDate.Value) + 1 - 1.0 / 86400000))
                                                     : Variant::Null(),
                               Variant(R.IsCreate ? 1 : 0)})
                   .AsString();
  // The contract caption: the buyer's with another firm as buyer.
  auto caption = [](const TClient& Party) {
    // With the contract type switched off an empty type is passed, and the other parts of the
    // caption stay the same.
    return MakeDocCaption(GetPrintContractType() ? Party.ContractType : std::string(), Party.ContractNumber,
                          Party.ContractDate, Party.Contract);
  };
  const TClient& C = Client;
  const TClient& K = Consignee;
  const TClient& B = Buyer;
  // One row holds all three parties: plain field names are the client's, K_ the consignee's and B_
  // the buyer's. A new requisite has to be added for each party that prints it.
  clients->Append();
  auto set = [clients](const char* Field, const Variant& Value) { clients->FieldByName(Field)->SetValue(Value); };
  auto text = [&set](const char* Field, const std::string& Value) { set(Field, Variant(Value)); };
  set("CLIENT_ID", C.ID);
  text("NAME", C.Name);
  text("ADDRESS", C.Address);
  text("INN", C.INN);
  text("CONTRACT", C.Contract);
  text("OKPO", C.OKPO);
  text("KPP", C.KPP);
  text("K_NAME", K.Name);
  text("K_ADDRESS", K.Address);
  text("K_INN", K.INN);
  text("K_OKPO", K.OKPO);
  text("PHONE", C.Phone);
  text("K_PHONE", K.Phone);
  text("K_KPP", K.KPP);
  text("CLIENT_ID_TEXT", VarToStr(C.ID));
  text("PAYMENT_ORDERS", payments);
  text("BANK_DESC", C.BankDesc);
  text("FAX", C.Fax);
  text("K_BANK_DESC", K.BankDesc);
  text("K_FAX", K.Fax);
  text("CONTACT_FACE", C.ContactFace);
  text("K_CONTACT_FACE", K.ContactFace);
  text("BANK_NAME", C.BankName);
  text("K_BANK_NAME", K.BankName);
  text("SETT_ACC", C.SettAcc);
  text("K_SETT_ACC", K.SettAcc);
  text("CORR_ACC", C.CorrAcc);
  text("K_CORR_ACC", K.CorrAcc);
  text("BIK", C.BIK);
  text("K_BIK", K.BIK);
  text("BASIS", basis);
  text("CONTRACT_CAPTION", otherBuyer ? caption(B) : caption(C));
  text("B_NAME", B.Name);
  text("B_ADDRESS", B.Address);
  text("B_CONTRACT", B.Contract);
  text("B_INN", B.INN);
  text("B_KPP", B.KPP);
  text("B_OKPO", B.OKPO);
  text("B_BIK", B.BIK);
  text("B_PHONE", B.Phone);
  text("B_FAX", B.Fax);
  text("B_CONTACT_FACE", B.ContactFace);
  text("B_BANK_NAME", B.BankName);
  text("B_SETT_ACC", B.SettAcc);
  text("B_CORR_ACC", B.CorrAcc);
  text("B_BANK_DESC", B.BankDesc);
  text("B_CONTRACT_NUMBER", B.ContractNumber);
  set("B_CONTRACT_DATE", B.ContractDate);
  text("CONTRACT_NUMBER", C.ContractNumber);
  set("CONTRACT_DATE", C.ContractDate);
  set("PERIOD_BEGIN", begin);
  set("PERIOD_END", end);
  set("PERIOD_BEGIN2", begin);
  set("PERIOD_END2", end);
  text("REAL_ADDRESS", RealAddress);
  text("WARRANT_NUMBER", C.WarrantNumber);
  set("WARRANT_DATE", C.WarrantDate);
  text("WARRANT_TO_WHOM", C.WarrantToWhom);
  set("WARRANT_USE", Variant(C.WarrantUse));
  text("K_WARRANT_NUMBER", K.WarrantNumber);
  set("K_WARRANT_DATE", K.WarrantDate);
  text("K_WARRANT_TO_WHOM", K.WarrantToWhom);
  set("K_WARRANT_USE", Variant(K.WarrantUse));
  text("CONTRACT_TYPE", C.ContractType);
  text("B_CONTRACT_TYPE", B.ContractType);
  text("CTRL_POSITION", C.CtrlPosition);
  text("CTRL_FIO", C.CtrlFio);
  text("HEAD_POSITION", C.HeadPosition);
  text("HEAD_FIO", C.HeadFio);
  text("HEAD_FIO_RP", C.HeadFioRP);
  text("HEAD_DOC", C.HeadDoc);
  clients->Post();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    std::string name = ds->FieldByName("SERVICE_NAME")->AsString();
    // The contract gets into a name in two ways: appended when the whole name is the standard
    // payment text (account type 3 only), or put in place of %contract% in a name of any type.
    // With contract "12", "Аванс %contract%" becomes "Аванс 12".
    if (AccountType == 3 && Trim(name) == "Оплата по договору") name = "Оплата по договору " + contract;
    name = StringReplace(name, "%contract%", contract, true, true);
    trn->Append();
    trn->FieldByName("CLIENT_ID")->SetValue(Client.ID);
    // An identifier that does not read as a number becomes 0 instead of raising.
    trn->FieldByName("SERVICE_ID")->SetAsFloat(StrToFloatDef(ds->FieldByName("SERVICE_ID")->AsString(), 0));
    trn->FieldByName("NAME")->SetAsString(name);
    trn->FieldByName("UNIT")->SetAsString(ds->FieldByName("SERVICE_UNIT")->AsString());
    trn->FieldByName("QUANTITY")->SetAsFloat(ds->FieldByName("QUANTITY_SOLD")->AsFloat());
    // The tax document's price is the one its cost without tax is made of:
    // that cost (after the discount) per unit, to four places.
    const double quantity = ds->FieldByName("QUANTITY_SOLD")->AsFloat();
    // A cost of 100 for 3 units gives a price of 33.3333. A quantity of zero cannot be divided by,
    // so the line's own PRICE is taken then.
    const double withoutVat = ds->FieldByName("amount_without_vat")->AsFloat();
    trn->FieldByName("PRICE")->SetAsFloat(quantity != 0 ? SimpleRoundTo(withoutVat / quantity, -4)
                                                        : ds->FieldByName("PRICE")->AsFloat());
    trn->FieldByName("AMOUNT")->SetAsFloat(ds->FieldByName("AMOUNT_WITH_DISCOUNT")->AsFloat());
    trn->FieldByName("AMOUNT_WO_VAT")->SetAsFloat(ds->FieldByName("amount_without_vat")->AsFloat());
    trn->FieldByName("AMOUNT_VAT")->SetAsFloat(ds->FieldByName("AMOUNT_VAT")->AsFloat());
    trn->FieldByName("VAT")->SetAsFloat(ds->FieldByName("VAT")->AsFloat());
    trn->FieldByName("EXCISE")->SetAsFloat(0);
    trn->FieldByName("OKEI_CODE")->SetAsString(ds->FieldByName("OKEI_CODE")->AsString());
    trn->FieldByName("VAT_OFF")->SetAsInteger(ds->FieldByName("VAT_Off")->AsInteger());
    trn->Post();
  }
  sFactParams fact;
  fact.Number = numberText;
  fact.Precision = GetPrecision();
  fact.DocDate = R.DocDate;
  fact.PrintDogovorNumber = GetPrintDogovorNumber();
  fact.PrintContractType = GetPrintContractType();
  fact.SplitGoods = GetSplitGoods();
  fact.AskUseRemark = GetAskUseRemark();
  // The remark's text belongs to mode 1 alone; mode 2 is served by the payment list gathered
  // above.
  fact.FieldVal = fact.AskUseRemark == 1 ? GetFieldVal() : std::string();
  fact.PlaceCounting = GetPlaceCounting();
  fact.HideGoodsSellerResolver = HideGoodsSellerResolver;
  FillProxyParams(fact);
  // The choice is written to the settings on a mere preview too, not just when the document is
  // created.
  GetSettingsIni().WriteString("FACT_SETTINGS", "HideGoodsSellerResolver", HideGoodsSellerResolver ? "1" : "0");
  sFirmParams firm;
  ::InfEmitentProc(Session, FSchemaName, firm);
  factura->SetFactParams(fact);
  factura->SetFirmParams(firm);
  factura->SetPeriod(TDateTime(begin.AsDouble()), TDateTime(end.AsDouble()));
  // Parameters, firm, period and rows are all in place by now. The booking reads the totals
  // (GetS4, GetS5a, GetS5b) and the stream from factura, so it has to come after this call.
  factura->Prepare();

  // The booking belongs to the tax invoice: a request for the waybill alone (WantedKinds 4) or a
  // preview books nothing.
  if ((R.WantedKinds & 2) && R.IsCreate) {
    const Variant id = opBglPack->ExecProc(
        "SALEBOOKITEM_CREATE",
        {Variant(R.Number), Variant(numberText), Variant(R.Suffix), Variant(R.Prefix), Variant(R.PrefDivider),
         Variant(R.SuffDivider), Client.ID, Variant(0), Buyer.ID, Variant(Buyer.WHO),
         qryPayable->FieldByName("CLIENT_NAME")->Value(), Variant(Buyer.INN), Variant(Buyer.KPP), Variant(R.DocDate),
         begin, end, Variant(0), Variant::Null(), Variant(factura->GetS4()), Variant(factura->GetS5a()),
         Variant(factura->GetS5b()), Variant(GetPaymentOnlyToEnd() ? 1 : 0)});
    // No identifier means no booking, so there is nothing to attach a report or a link to.
    if (id.IsEmptyOrNull()) return fail();
    // The prepared document is stored under the new identifier, and the invoice is linked to that
    // same identifier; both calls therefore need the booking first.
    std::string stream;
    factura->SaveToStream(stream);
    opBglPack->ExecProc("SET_REPORT", {id, Variant(stream)});
    opPayable->ExecProc("INVOCE_CREATE", {Variant(PayableID), id});
    // The booking, the document and the link in one commit.
    Session->Commit();
  }
  // With zero copies the printer and the number of copies are left as the library has them.
  if (R.Copies > 0) {
    factura->SetPrinterIndex(R.PrinterIndex);
    factura->SetCopies(R.Copies);
  }
  // A document is either shown or saved to a file: its bit in SaveKinds suppresses the window.
  if ((R.WantedKinds & 2) && !(R.SaveKinds & 2)) factura->ShowInSeries(1, 1);
  std::shared_ptr<INakladn> waybill;
  // If the waybill's interface cannot be had, waybill stays null and the tax invoice goes on
  // without it.
  if ((R.WantedKinds & 4) && GetNakladnInterfaceChecked(waybill)) {
    waybill->Connect(Session, FSchemaName);
    waybill->SetFactParams(fact);
    waybill->SetFirmParams(firm);
    // Values are copied by position, not by name, so the waybill's data set must have its fields
    // in the same order as factura's. The lines below are copied the same way.
    for (clients->First(); !clients->Eof(); clients->Next()) {
      waybill->GetClientDS()->Append();
      for (int i = 0; i < clients->Fields().Count(); ++i)
        waybill->GetClientDS()->Fields().Fields(i)->SetValue(clients->Fields().Fields(i)->Value());
      waybill->GetClientDS()->Post();
    }
    for (trn->First(); !trn->Eof(); trn->Next()) {
      waybill->GetTrnDS()->Append();
      for (int i = 0; i < trn->Fields().Count(); ++i)
        waybill->GetTrnDS()->Fields().Fields(i)->SetValue(trn->Fields().Fields(i)->Value());
      waybill->GetTrnDS()->Post();
    }
    // The link is a bare pointer; the shared pointer declared above keeps the waybill alive while
    // the documents are shown and exported.
    factura->SetLinkedDocument(waybill.get());
    waybill->SetSession(Session);
    waybill->SetSchema(FSchemaName);
    waybill->Prepare();
    if (R.Copies > 0) {
      waybill->SetPrinterIndex(R.PrinterIndex);
      waybill->SetCopies(R.Copies);
    }
    // A waybill to be saved is not shown. When it is shown and the call gives False, the work ends
    // before any file is written, while a booking made above stays.
    if (!(R.SaveKinds & 4) && !waybill->ShowInSeries(2, 1)) return lines;
  }
  if (R.IsCreate) {
    // "invoice_%s" with number text "15" gives "invoice_15".
    const std::string file = StringReplace(R.FileName, "%s", numberText, false, false);
    // A failed export adds to neither list. After a successful one the file name and the address
    // are added together, so equal positions match when the caller passes both lists.
    auto save = [&](IBaseRepInt& Document, const std::string& Name) {
      std::string saved;
      if (!Document.Export(Name, saved, 2)) return;
      if (R.SavedList) R.SavedList->push_back(Trim(saved));
      if (R.AddressList) R.AddressList->push_back(Trim(R.Address));
    };
    if ((R.WantedKinds & 2) && (R.SaveKinds & 2)) save(*factura, file);
    if ((R.WantedKinds & 4) && (R.SaveKinds & 4)) {
      if (!waybill && GetNakladnInterfaceChecked(waybill)) {
        sFactParams p;
        factura->GetFactParams(p);
        waybill->SetFactParams(p);
        sFirmParams f;
        factura->GetFirmParams(f);
        waybill->SetFirmParams(f);
        std::string stream;
        factura->SaveToStream(stream);
        waybill->LoadFromStream(stream);
        factura->SetLinkedDocument(waybill.get());
      }
      // Still null when the interface was refused again; no file is made then.
      if (waybill) save(*waybill, file);
    }
  }
  return lines;
}
