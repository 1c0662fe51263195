/*
 * Builds the card transfer acts by collecting rows from a stored procedure and filling an Excel
 * template with them. One class serves every act: FAct picks the template sheet, the procedure,
 * the field widths and the captions. CountItem appends the service rows of a card to DS, and
 * Prepare then sorts them by client and card and fills in what needs the whole set. During the
 * build the callbacks set the captions, format cells and note where each client's act ends;
 * DoAfterBuild turns those notes into page breaks. The ShowLimit and ShowBalance flags decide the
 * column layout and must not change between the build and DoAfterBuild.
 */
#include "udmAcceptanceCardReport.h"

#include <set>

#include "LangPack.h"
#include "Ucomlanguages.h"
#include "uEXLOperation.h"

namespace {

// The last row of the client footer: the act's page ends after it.
constexpr int ClientFooterLastRow = 28;
constexpr int RussianLanguage = 25;

// Act 14 takes the default sheet. The sheets must share the row layout of the bands set up in the
// constructor.
const char* SheetOf(int Act) {
  switch (Act) {
    case 15: return "DepositingReceptionCard";
    case 27: return "AcceptanceCardReport2";
    case 30: return "AcceptanceReportD";
    default: return "AcceptanceCardReport";
  }
}

std::string Tr(const TResString& Text) { return TranslateAplText(Text); }

}  // namespace

// The order of the AddField calls is a contract with CountItem, whose AppendRecord fills the
// fields by position. Its first two values precede GR_NOMER, so they go to fields that were added
// before these.
TdmAcceptanceCardReport::TdmAcceptanceCardReport(int Act, TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z), FAct(Act) {
  // Just act 14 ends up with 60 for WHO_WORK: acts 27 and 30 get 4000 here and act 15 at the field
  // itself.
  const int wide = Act == 27 || Act == 30 ? 4000 : 60;
  AddField(DS, "GR_NOMER", ftString, 20);
  AddField(DS, "SERVICE_ID", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, Act == 14 || Act == 15 ? 40 : 4000);
  AddField(DS, "SCHEME", ftString, Act == 27 ? 4000 : 50);
  AddField(DS, "LIMIT", ftString, 41);
  AddField(DS, "AMOUNT", ftString, 20);
  AddField(DS, "limits", ftString, 50);
  AddField(DS, "CLIENT_NAME", ftString, 255);
  AddField(DS, "EMT_FIRM_NAME", ftString, 100);
  AddField(DS, "EMT_CITY", ftString, 50);
  AddField(DS, "PIN_ENABLE", ftFloat);
  AddField(DS, "WHO_WORK", ftString, Act == 15 ? 4000 : wide);
  AddField(DS, "CardNum", ftInteger);
  // Holds the introduction of act 27 and is empty on the other acts, whose typed comment goes
  // through the dictionary field of the same name.
  AddField(DS, "Comment", ftString, 4000);
  AddField(DS, "PINEnable", ftString, 200);
  AddField(DS, "client_key", ftString, 40);

  ospGetAcceptanceCard = NewCardProc("ospGetAcceptanceCard", Act == 30 ? "CARDS_PACK.ACCEPTANCE_REPORT_TYPE_D"
                                                                       : "CARDS_PACK.GET_ACCEPTANCE_CARD");
  const std::string last = Act == 27 ? "I" : "G";
  exlrepMain = new TEXLReport(this);
  exlrepMain->SetName("exlrepMain");
  EXLReport = exlrepMain;
  // Two nested groups: level 1 is a client, level 2 a card within it. A group changes when its key
  // field changes, so the rows must arrive sorted by client and card, which Prepare ensures.
  TEXLReportBand& client = exlrepMain->Bands().Add(xlrbtGroupHeader, "A1:" + last + "17", 1);
  client.KeyField = "client_key";
  client.SetFooter(&exlrepMain->Bands().Add(xlrbtGroupFooter, "A22:" + last + "28", 1));
  TEXLReportBand& card = exlrepMain->Bands().Add(xlrbtGroupHeader, "A18:" + last + "18", 2);
  card.KeyField = "GR_NOMER";
  card.SetFooter(&exlrepMain->Bands().Add(xlrbtGroupFooter, "A21:" + last + "21", 2));
  // The detail band reaches to the marker column, H or I, which carries a value for
  // exlrepMainFormatCell and is cleared after the build.
  exlrepMain->Bands().Add(xlrbtMasterData, Act == 27 ? "A20:I20" : "A20:H20");
  exlrepMain->OnBeforeBuild = [this](TEXLReport*) { exlrepMainBeforeBuild(); };
  exlrepMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrepMainFormatCell(b, v, s, c, r, t);
  };
}

void TdmAcceptanceCardReport::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrepMain->SetTemplSheet(SheetOf(FAct));
  // Gives every name an empty value first, because exlrepMainBeforeBuild sets only those its act
  // uses. Act 27, for one, leaves "Accept" and "TurnOver" untouched, and they stay blank.
  for (const char* name : {"PaymentEnable", "Date", "ClnPersonName", "PINEnable", "Payment", "Comment", "ActExpert",
                           "ActAgent", "ArtificialPerson", "ClientNameCard", "TurnOver", "Accept", "ActCard",
                           "SystemName", "ActTrust", "resBlnc", "Cost", "Pact", "resTypeLimit"})
    SetDictField(name, "");
}

void TdmAcceptanceCardReport::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + (FAct == 27 ? TCaptionGroups{1, 3, 7, 12, 20} : TCaptionGroups{1, 3, 7, 12}));
}

// With ShowBalance alone, column F is deleted and the balance moves into this one: a purse of
// scheme type 1 shows its balance, one of type 2 still its limit. That is why the caption then
// names both.
std::string TdmAcceptanceCardReport::LimitValue(int SchemeType, bool ShowLimit, bool ShowBalance,
                                                const std::string& LimitText, const std::string& Balance) {
  if (SchemeType == 2 || ShowLimit) return LimitText;
  return ShowBalance ? Balance : std::string();
}

// The texts are passed by position, so a custom preamble has to use them in the order CountItem
// lists them. A preamble of blanks only counts as missing and the built-in text is used.
std::string TdmAcceptanceCardReport::IntroductionText(const std::string& Preamble,
                                                      const std::vector<std::string>& Texts) {
  std::vector<Variant> args;
  for (const std::string& text : Texts) args.emplace_back(text);
  return Format(Trim(Preamble).empty() ? Tr(rrstrActComment) : Preamble, args);
}

std::string TdmAcceptanceCardReport::CommentText(const std::string& Comment) {
  // Excel breaks a line within a cell on a single line feed.
  return StringReplace(Comment, "\r\n", "\n");
}

// Appends one row for each row the procedure returns for this card. CardNum and PINEnable get
// placeholders, since both depend on rows of other cards and are filled in Prepare.
void TdmAcceptanceCardReport::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, FAct == 30 ? "P_GRAF_NUMBER" : "PGRAPH_NUM");
  p->Open();
  const Variant card = GraphicNumberCell(Item->Keys[0].AsString());
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    const std::string key = TCardActRules::ClientKey(p);
    std::string limit, amount, limits, introduction;
    std::string whoWork = p->FieldByName("WHO_WORK")->AsString();
    // Act 30 gets its limits as one ready text; the other acts compose theirs from the limit, its
    // type and the purse balance.
    if (FAct == 30) {
      limits = p->FieldByName("LIMITS")->AsString();
    } else {
      const int service = p->FieldByName("SERVICE_ID")->AsInteger();
      const int scheme = p->FieldByName("SCHEME_TYPE")->AsInteger();
      const std::string limitText = FormatDigitsValue(this, service, p->FieldByName("SERVICE_LIMIT")->AsFloat()) +
                                    p->FieldByName("TYPE_LIMIT")->AsString();
      const std::string balance = p->FieldByName("AMOUNT_PURSE")->AsString();
      limit = LimitValue(scheme, ShowLimit, ShowBalance, limitText, balance);
      // A purse of scheme type 2 has its limit in the limit field, so its balance is left out.
      amount = scheme == 2 ? std::string() : balance;
    }
    if (FAct == 27) {
      // Has to precede the introduction, which takes whoWork as its second text.
      if (!Trim(SupplierName).empty()) whoWork = SupplierName;
      // The last key survives between calls, so a client's further cards reuse the text built from
      // its first row. If another client comes between, the text is built again.
      if (key != FLastClientKey) {  // the row starts a new client: its introduction
        FLastClientKey = key;
        FIntroduction = IntroductionText(
            Preamble, {p->FieldByName("EMT_FIRM_NAME")->AsString(), whoWork, SupplierProxyNum, SupplierProxyDate,
                       p->FieldByName("CLIENT_NAME")->AsString(), ClientName, LetterNum, LetterDate});
      }
      introduction = FIntroduction;
    }
    DS->AppendRecord({card, Item->Keys[1], value("GR_NOMER"), Variant(p->FieldByName("SERVICE_ID")->AsFloat()),
                      value("SERVICE_NAME"), FAct == 30 ? Variant::Null() : value("SCHEME"), Variant(limit),
                      Variant(amount), Variant(limits), value("CLIENT_NAME"), value("EMT_FIRM_NAME"), value("EMT_CITY"),
                      value("PIN_ENABLE"), Variant(whoWork), Variant(0), Variant(introduction), Variant(std::string()),
                      Variant(key)});
  }
  p->Close();
}

// The card numbers (1 up within each client, one per card) and, but on the
// reception act, the PIN sentence of each client from all its cards.
void TdmAcceptanceCardReport::Prepare() {
  // Rows are collected without an index and sorted afterwards. Clearing the key makes a repeated
  // run build the introductions anew from the current supplier and letter fields.
  DS->SetIndexFieldNames("");
  FLastClientKey.clear();
  TEXLBaseCardReportDM::Prepare();
  // The name gives the reading order, and client_key after it keeps two clients of the same name
  // from mixing. Card and service follow, so each group is one unbroken run of rows.
  DS->SetIndexFieldNames("CLIENT_NAME;client_key;GR_NOMER;SERVICE_ID");
  // Needs a pass of its own: a card with a PIN may be the client's last, while the sentence goes
  // on all of the client's rows.
  std::set<std::string> withPins;
  for (DS->First(); !DS->Eof(); DS->Next())
    if (DS->FieldByName("PIN_ENABLE")->AsInteger() == 1) withPins.insert(DS->FieldByName("client_key")->AsString());
  const std::string pinText = FAct == 15 ? std::string() : Tr(rrstrPINCard);
  std::string client, card;
  int number = 0;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const std::string key = DS->FieldByName("client_key")->AsString();
    const std::string grafnum = DS->FieldByName("GR_NOMER")->AsString();
    // A client with card 100 on two rows and card 101 on one gets 1, 1, 2; the next client starts
    // at 1 again, even if its first card is also 100.
    if (key != client) {
      client = key;
      card = grafnum;
      number = 1;
    } else if (grafnum != card) {
      card = grafnum;
      ++number;
    }
    // Neither field written here is part of the index, so posting does not move the row and the
    // loop visits each row once.
    DS->Edit();
    DS->FieldByName("CardNum")->SetAsInteger(number);
    DS->FieldByName("PINEnable")->SetAsString(withPins.count(key) ? pinText : std::string());
    DS->Post();
  }
  // exlrepMainBeforeBuild reads the issuer from the current row, so the dataset is left on the
  // first.
  DS->First();
}

std::string TdmAcceptanceCardReport::MarkerColumn() const {
  if (FAct == 27) return BalanceColumnKept() ? "I" : "H";
  return BalanceColumnKept() ? "H" : "G";
}

void TdmAcceptanceCardReport::exlrepMainBeforeBuild() {
  // Row numbers of an earlier build would otherwise put breaks into the new sheet.
  Rules.PageBreakRows.clear();
  const bool payment = FAct != 15 && PaymentEnabled;
  if (FAct != 30) {
    SetDictField("resBlnc", Tr(rrstrBlnc));
    SetDictField("resTypeLimit", ShowLimit ? Tr(rrstrTypeLimit)
                                 : ShowBalance ? Tr(rrstrBlnc) + "/" + Tr(rrstrTypeLimit)
                                               : Tr(rrstrTypeLimit));
    // Must stay the exact opposite of BalanceColumnKept for these acts, since MarkerColumn counts
    // on the column being gone.
    if (!ShowBalance || !ShowLimit) DeleteColumn("F");
  }
  SetDictField("PaymentEnable", payment ? std::string() : AnsiUpperCase(Tr(rrstrNotPaymentCard)));
  SetDictField("Payment", payment ? Tr(rrstrPaymentCard) : Tr(rrstrNotPaymentCard));
  SetDictField("Date", DateToStr(ActDate));
  SetDictField("SystemName", SystemName);
  SetDictField("ActCard", Format(Tr(rrstrActCard), {Variant(SystemName)}));
  SetDictField("ClnPersonName", ClientName);
  const std::string issuer = DS->IsEmpty() ? std::string() : DS->FieldByName("EMT_FIRM_NAME")->AsString();
  if (FAct == 27) {
    SetDictField("ActExpert", Format(Tr(rrstrActInfo), {Variant(SystemName)}));
    SetDictField("Pact", Format(Tr(rrstrPact), {Variant(ContractNum), Variant(ContractDate)}));
  } else {
    SetDictField("ActExpert", Tr(rrstrActExpert));
    SetDictField("ActAgent", Tr(rrstrActAgent));
    SetDictField("ArtificialPerson", Tr(rrstrArtificialPerson));
    SetDictField("Comment", CommentText(Comment));
    if (FAct == 15) {
      SetDictField("ActTrust", Format(Tr(rrstrActTrustDeposit), {Variant(LetterNum), Variant(LetterDate)}));
      SetDictField("ClientNameCard", Tr(rrstrClientNameReturnCard));
      SetDictField("Accept", Tr(rrstrPass));
      SetDictField("TurnOver", Format(Tr(rrstrTake), {Variant(issuer)}));
    } else {
      // Without a letter number the act refers to the rule text, which takes just the date.
      SetDictField("ActTrust", !Trim(LetterNum).empty()
                                   ? Format(Tr(rrstrActTrust), {Variant(LetterNum), Variant(LetterDate)})
                                   : Format(Tr(rrstrActRule), {Variant(LetterDate)}));
      SetDictField("ClientNameCard", Tr(rrstrClientNameCard));
      SetDictField("Accept", Tr(rrstrAccept));
      SetDictField("TurnOver", Format(Tr(rrstrTurnOver), {Variant(issuer)}));
      SetDictField("Cost", payment ? Tr(rrstrPaymentCard) + ": " + Cost : std::string());
    }
  }
  const TLanguagesDM* languages = GetComLanguages();
  // Row 23 lies in the client footer. It is blanked in the template before the build, so the
  // change reaches every client. Without a language module the cell is kept.
  if (languages && languages->GET_USER_APL_LANG_ID() != RussianLanguage) SetRangeValues("C23", Variant::Null());
}

void TdmAcceptanceCardReport::exlrepMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                   int Col, int Row, int TemplateRow) {
  // The marker cell's value decides the format of column 6, the balance, in the same output row.
  if (FAct != 30 && BalanceColumnKept() && Band->BandType() == xlrbtMasterData &&
      Col == GetColumnNumber(MarkerColumn()))
    FormatCostOrAmount(Sheet, Row, 6, Value);
  // Excel does not fit row heights to merged cells by itself. TemplateRow tells which template row
  // is being filled, Row where it landed in the output.
  if (Col == 3 && (TemplateRow == 21 || TemplateRow == 22)) AutoFitMergedCell(Sheet, "C", IntToStr(Row));
  // Testing for column 1 records the row once per client rather than once per cell.
  if (Col == 1 && TemplateRow == ClientFooterLastRow && Band->BandType() == xlrbtGroupFooter)
    Rules.PageBreakRows.push_back(Row);
}

void TdmAcceptanceCardReport::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Rules.AddPageBreaks(Sheet);
  // The marker values served the formatting during the build and must not remain on the finished
  // act. Act 30 has no such column.
  if (FAct != 30) Sheet.Range(MarkerColumn() + ":" + MarkerColumn()).Clear();
}
