/*
 * Holds a tax invoice or waybill as two data sets and two parameter records, and turns it into a
 * text stream or a workbook. Callers fill the client and line rows through the pointers the
 * document hands out and set the records; Prepare then sums the lines into the totals that Build
 * prints. Export and ShowInSeries call Prepare themselves if it has not run, then save the
 * workbook from Build. SaveToStream and LoadFromStream share the field tables and the two member
 * lists, so both directions agree on the format. Walking the rows moves the cursors of the data
 * sets that callers also see.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <unistd.h>

#include "DBClient.h"
#include "Decimal.h"
#include "EXLReport.h"
#include "FactInterface.h"
#include "SysUtils.h"
#include "Workbook.h"

namespace {

// The client row's fields, in the order the callers append them.
const char* const ClientFields[71] = {
    "CLIENT_ID",       "NAME",           "ADDRESS",         "INN",            "CONTRACT",        "OKPO",
    "KPP",             "K_NAME",         "K_ADDRESS",       "K_INN",          "K_OKPO",          "PHONE",
    "K_PHONE",         "K_KPP",          "CLIENT_ID_TEXT",  "PAYMENT_ORDERS", "BANK_DESC",       "FAX",
    "K_BANK_DESC",     "K_FAX",          "CONTACT_FACE",    "K_CONTACT_FACE", "BANK_NAME",       "K_BANK_NAME",
    "SETT_ACC",        "K_SETT_ACC",     "CORR_ACC",        "K_CORR_ACC",     "BIK",             "K_BIK",
    "BASIS",           "CONTRACT_CAPTION", "B_NAME",        "B_ADDRESS",      "B_CONTRACT",      "B_INN",
    "B_KPP",           "B_OKPO",         "B_BIK",           "B_PHONE",        "B_FAX",           "B_CONTACT_FACE",
    "B_BANK_NAME",     "B_SETT_ACC",     "B_CORR_ACC",      "B_BANK_DESC",    "B_CONTRACT_NUMBER", "B_CONTRACT_DATE",
    "CONTRACT_NUMBER", "CONTRACT_DATE",  "PERIOD_BEGIN",    "PERIOD_END",     "PERIOD_BEGIN2",   "PERIOD_END2",
    "REAL_ADDRESS",    "WARRANT_NUMBER", "WARRANT_DATE",    "WARRANT_TO_WHOM", "WARRANT_USE",    "K_WARRANT_NUMBER",
    "K_WARRANT_DATE",  "K_WARRANT_TO_WHOM", "K_WARRANT_USE", "CONTRACT_TYPE", "B_CONTRACT_TYPE", "CTRL_POSITION",
    "CTRL_FIO",        "HEAD_POSITION",  "HEAD_FIO",        "HEAD_FIO_RP",    "HEAD_DOC"};

// The line rows' fields.
const char* const LineFields[19] = {"CLIENT_ID", "SERVICE_ID", "RESERVED1", "NAME",      "UNIT",      "QUANTITY",
                                    "PRICE",     "RESERVED2",  "AMOUNT",    "AMOUNT_WO_VAT", "AMOUNT_VAT", "VAT",
                                    "EXCISE",    "RESERVED3",  "RESERVED4", "OKEI_CODE", "VAT_OFF",   "RESERVED5",
                                    "RESERVED6"};

// Index is the position in ClientFields, so inserting a name there shifts the types of the names
// after it. 58 and 62 are the two WARRANT_USE flags, 47 and 49 the contract dates, 50 to 53 the
// period bounds, 56 and 60 the warrant dates.
TFieldType ClientFieldType(int Index) {
  if (Index == 0) return ftInteger;
  if (Index == 58 || Index == 62) return ftBoolean;
  if (Index == 47 || Index == 49 || (Index >= 50 && Index <= 53) || Index == 56 || Index == 60) return ftDateTime;
  return ftString;
}

// Positions follow LineFields: 0 is CLIENT_ID and 16 VAT_OFF; 3, 4 and 15 are NAME, UNIT and
// OKEI_CODE. The rest, SERVICE_ID and the reserved ones included, are floats.
TFieldType LineFieldType(int Index) {
  switch (Index) {
    case 0:
    case 16: return ftInteger;
    case 3:
    case 4:
    case 15: return ftString;
    default: return ftFloat;
  }
}

// The fields have to be attached before CreateDataSet, which builds the set from them. Only
// strings are given a size.
void MakeFields(TClientDataSet* Data, const char* const* Names, int Count, TFieldType (*Type)(int)) {
  for (int i = 0; i < Count; ++i) {
    const TFieldType type = Type(i);
    TField* field = CreateFieldOfType(Data, type, type == ftString ? 4000 : 0);
    field->SetFieldName(Names[i]);
    field->SetDataSet(Data);
  }
  Data->CreateDataSet();
}

// Tabs separate the parts of a stream line and a newline ends it, so neither may appear raw in a
// value. Doubling the backslash also keeps a text that reads \N apart from the null mark, as it is
// written \\N.
std::string Escape(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string Unescape(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept as it is.
    if (Text[i] != '\\' || i + 1 == Text.size()) {
      out += Text[i];
      continue;
    }
    const char c = Text[++i];
    // Any character other than t, n or r stands for itself, which also turns a doubled backslash
    // into one.
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Empty parts are kept, so n tabs give n + 1 parts. A record line with an empty value still has
// three parts, and even an empty line has a part 0.
std::vector<std::string> SplitTabs(const std::string& Line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = Line.find('\t', start);
    parts.push_back(Line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return parts;
}

// Fifteen significant digits print 0.1 as 0.1, without the binary tail that 17 digits would show.
// A date with five digits before the point keeps ten decimals of a day, far finer than a
// millisecond.
std::string Number(double Value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", Value);
  return buffer;
}

// A tab goes before each field, the first included, so the "C" or "T" that SaveToStream puts in
// front becomes part 0. Null is written as \N to differ from an empty string.
std::string RowText(TDataSet* Data) {
  std::string line;
  for (int i = 0; i < Data->Fields().Count(); ++i) {
    TField* field = Data->Fields().Fields(i);
    line += '\t';
    if (field->IsNull())
      line += "\\N";
    else if (field->DataType() == ftFloat || field->DataType() == ftDateTime)
      line += Number(field->AsFloat());
    else if (field->DataType() == ftBoolean)
      line += field->AsBoolean() ? "1" : "0";
    else
      line += Escape(field->AsString());
  }
  return line;
}

// Part 0 is the line's kind, so field i is read from part i + 1. A shorter line leaves the
// remaining fields unset, and surplus parts are ignored.
void ReadRow(TDataSet* Data, const std::vector<std::string>& Parts) {
  Data->Append();
  for (int i = 0; i < Data->Fields().Count() && i + 1 < static_cast<int>(Parts.size()); ++i) {
    TField* field = Data->Fields().Fields(i);
    const std::string& text = Parts[i + 1];
    // Tested on the raw text, since Unescape would turn the null mark into a plain N. Skipping the
    // field leaves it null in the new row.
    if (text == "\\N") continue;
    switch (field->DataType()) {
      case ftFloat:
      case ftDateTime: field->SetAsFloat(StrToFloatDef(text, 0)); break;
      case ftInteger: field->SetAsInteger(static_cast<int>(StrToFloatDef(text, 0))); break;
      case ftBoolean: field->SetAsBoolean(text == "1"); break;
      default: field->SetAsString(Unescape(text));
    }
  }
  Data->Post();
}

// The records as key-value pairs: one list of members for writing and reading.
template <class Visit>
void FirmMembers(sFirmParams& P, Visit V) {
  // The key strings are part of the stream format: after renaming one, streams saved earlier no
  // longer fill that member. Order matters to the writer only, as TReader goes by the key. A
  // member left out here is not saved and comes back from a load with its default.
  V("ShipperName", P.ShipperName); V("ShipperAddress", P.ShipperAddress); V("ShipperINN", P.ShipperINN);
  V("ShipperOKPO", P.ShipperOKPO); V("ShipperPhone", P.ShipperPhone); V("ShipperKPP", P.ShipperKPP);
  V("ShipperFax", P.ShipperFax); V("ShipperBankDesc", P.ShipperBankDesc); V("SecondName", P.SecondName);
  V("SecondAddress", P.SecondAddress); V("SecondINN", P.SecondINN); V("SecondOKPO", P.SecondOKPO);
  V("SecondPhone", P.SecondPhone); V("SecondKPP", P.SecondKPP); V("SecondFax", P.SecondFax);
  V("SecondBankDesc", P.SecondBankDesc); V("SellerName", P.SellerName); V("SellerAddress", P.SellerAddress);
  V("SellerINN", P.SellerINN); V("SellerOKPO", P.SellerOKPO); V("SellerPhone", P.SellerPhone);
  V("SellerKPP", P.SellerKPP); V("SellerFax", P.SellerFax); V("SellerBankDesc", P.SellerBankDesc);
  V("SellerBankName", P.SellerBankName); V("SellerSettAcc", P.SellerSettAcc); V("SellerCorrAcc", P.SellerCorrAcc);
  V("SellerBIK", P.SellerBIK); V("InvoiceSellerName", P.InvoiceSellerName); V("Manager", P.Manager);
  V("MainBuh", P.MainBuh); V("Country", P.Country); V("MgrJobTitle", P.MgrJobTitle); V("MbJobTitle", P.MbJobTitle);
  V("ResolverTitle", P.ResolverTitle); V("ResolverName", P.ResolverName); V("ReleasorTitle", P.ReleasorTitle);
  V("ReleasorName", P.ReleasorName); V("HeadManagerRP", P.HeadManagerRP); V("KBe", P.KBe);
  V("Settlement", P.Settlement); V("CertificateSeries", P.CertificateSeries);
  V("CertificateNumber", P.CertificateNumber); V("CertificateDate", P.CertificateDate); V("SendMode", P.SendMode);
  V("ByProxy", P.ByProxy); V("SplitGoods", P.SplitGoods); V("ManagerRP", P.ManagerRP);
  V("MgrJobTitleRP", P.MgrJobTitleRP);
}

// Works like FirmMembers. The visitors take non-const references, so a member of a new type, a
// double say, does not compile until TWriter and TReader both have an overload for it.
template <class Visit>
void FactMembers(sFactParams& P, Visit V) {
  V("Number", P.Number); V("Precision", P.Precision); V("DocDate", P.DocDate);
  V("PrintDogovorNumber", P.PrintDogovorNumber); V("PrintContractType", P.PrintContractType);
  V("SplitGoods", P.SplitGoods); V("FieldVal", P.FieldVal); V("AskUseRemark", P.AskUseRemark);
  V("PlaceCounting", P.PlaceCounting); V("MainServiceName", P.MainServiceName);
  V("BashInvoiceComment", P.BashInvoiceComment); V("UseManagerByProxy", P.UseManagerByProxy);
  V("ManagerByProxyNum", P.ManagerByProxyNum); V("ManagerByProxyDate", P.ManagerByProxyDate);
  V("ManagerByProxyName", P.ManagerByProxyName); V("UseAccountantByProxy", P.UseAccountantByProxy);
  V("AccountantByProxyNum", P.AccountantByProxyNum); V("AccountantByProxyDate", P.AccountantByProxyDate);
  V("AccountantByProxyName", P.AccountantByProxyName); V("UkrShowPriceWithVat", P.UkrShowPriceWithVat);
  V("UkrUseInterval", P.UkrUseInterval); V("UkrShowVatInWords", P.UkrShowVatInWords);
  V("UkrShowVatColumn", P.UkrShowVatColumn); V("ProxyDocText", P.ProxyDocText);
  V("ShowManagerInFact", P.ShowManagerInFact); V("ShowClientNumberInFact", P.ShowClientNumberInFact);
  V("UseGoodsResolverByProxy", P.UseGoodsResolverByProxy); V("GoodsResolverByProxyNum", P.GoodsResolverByProxyNum);
  V("GoodsResolverByProxyDate", P.GoodsResolverByProxyDate);
  V("GoodsResolverByProxyName", P.GoodsResolverByProxyName);
  V("HideGoodsSellerResolver", P.HideGoodsSellerResolver);
  V("UseFactAddressForReceiver", P.UseFactAddressForReceiver); V("Reserved", P.Reserved);
}

// Prefix holds the line's kind and a tab, so a Precision of 2 becomes the parts P, Precision and
// 2. The visitor is passed by value, but each copy appends to the same string through the
// reference.
struct TWriter {
  std::string& Out;
  std::string Prefix;
  void operator()(const char* Key, std::string& V) { Out += Prefix + Key + "\t" + Escape(V) + "\n"; }
  void operator()(const char* Key, bool& V) { Out += Prefix + Key + "\t" + (V ? "1" : "0") + "\n"; }
  void operator()(const char* Key, int& V) { Out += Prefix + Key + "\t" + std::to_string(V) + "\n"; }
  void operator()(const char* Key, TDateTime& V) { Out += Prefix + Key + "\t" + Number(V.Value) + "\n"; }
};

// Is called for each member in the list and assigns only where the key matches; a key unknown to
// the list changes nothing. It refers to the caller's strings, which must outlive the visit.
struct TReader {
  const std::string& Key;
  const std::string& Value;
  void operator()(const char* K, std::string& V) { if (Key == K) V = Unescape(Value); }
  void operator()(const char* K, bool& V) { if (Key == K) V = Value == "1"; }
  void operator()(const char* K, int& V) { if (Key == K) V = static_cast<int>(StrToFloatDef(Value, 0)); }
  void operator()(const char* K, TDateTime& V) { if (Key == K) V = TDateTime(StrToFloatDef(Value, 0)); }
};

// Loading tests only the first three characters and skips the rest of this line.
constexpr const char* StreamHead = "BGL TAXDOC 1";

// Read when a waybill is requested; documents already handed out are not affected.
bool NakladnAvailable = true;

// Implements both kinds of document. FWaybill changes just the titles, the temporary file's name
// and the version number. The interfaces are inherited virtually, so that in TFactura and TNakladn
// these methods also serve IFactura and INakladn.
class TTaxDocument : public virtual IBaseBGLInt {
 public:
  // Both data sets get their fields here and are open but empty, ready for callers to append rows
  // in the order of the tables.
  explicit TTaxDocument(bool Waybill) : FWaybill(Waybill) {
    FClients = std::make_unique<TClientDataSet>(nullptr);
    FLines = std::make_unique<TClientDataSet>(nullptr);
    MakeFields(FClients.get(), ClientFields, 71, ClientFieldType);
    MakeFields(FLines.get(), LineFields, 19, LineFieldType);
  }

  // Totals the lines as they stand at the call. FPrepared stays set afterwards, so whoever changes
  // lines later has to call this again before reading the totals or exporting. Rounding to two
  // places is applied to the finished sums, not to each line.
  void Prepare() override {
    TDecimalSum s4, s5a, s5b;
    for (FLines->First(); !FLines->Eof(); FLines->Next()) {
      s4.Add(FLines->FieldByName("AMOUNT")->AsFloat());
      s5a.Add(FLines->FieldByName("AMOUNT_WO_VAT")->AsFloat());
      s5b.Add(FLines->FieldByName("AMOUNT_VAT")->AsFloat());
    }
    FS4 = RoundHalfAway(s4.Value(), 2);
    FS5a = RoundHalfAway(s5a.Value(), 2);
    FS5b = RoundHalfAway(s5b.Value(), 2);
    FPrepared = true;
  }

  // Replaces whatever Stream held. After the head come F lines for the firm, P lines for the
  // document, one B line with the period, then a C or T line per row. Totals are not stored, since
  // loading works them out again; copies, printer, session and schema are not stored either.
  void SaveToStream(std::string& Stream) override {
    Stream = std::string(StreamHead) + "\n";
    FirmMembers(FFirm, TWriter{Stream, "F\t"});
    FactMembers(FFact, TWriter{Stream, "P\t"});
    Stream += "B\t" + Number(FBegin.Value) + "\t" + Number(FEnd.Value) + "\n";
    for (FClients->First(); !FClients->Eof(); FClients->Next()) Stream += "C" + RowText(FClients.get()) + "\n";
    for (FLines->First(); !FLines->Eof(); FLines->Next()) Stream += "T" + RowText(FLines.get()) + "\n";
  }

  void LoadFromStream(const std::string& Stream) override {
    // Tested before anything is cleared, so a rejected stream leaves the document as it was. A
    // stream shorter than three characters fails the comparison too.
    if (Stream.compare(0, 3, "BGL") != 0) throw Exception("TaxDocs: the stream is no tax document");
    FClients->EmptyDataSet();
    FLines->EmptyDataSet();
    // Reset first because a key absent from the stream is not visited; its member must then hold
    // the default and not the value of the document loaded before.
    FFirm = sFirmParams{};
    FFact = sFactParams{};
    std::istringstream in(Stream);
    std::string line;
    // Drops the head line, which carries no data.
    std::getline(in, line);
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      const std::vector<std::string> parts = SplitTabs(line);
      const std::string& kind = parts[0];
      // Three parts are needed for parts[2] to exist. Lines too short or of an unknown kind are
      // passed over without an error.
      if ((kind == "F" || kind == "P") && parts.size() >= 3) {
        if (kind == "F")
          FirmMembers(FFirm, TReader{parts[1], parts[2]});
        else
          FactMembers(FFact, TReader{parts[1], parts[2]});
      } else if (kind == "B" && parts.size() >= 3) {
        FBegin = TDateTime(StrToFloatDef(parts[1], 0));
        FEnd = TDateTime(StrToFloatDef(parts[2], 0));
      } else if (kind == "C") {
        ReadRow(FClients.get(), parts);
      } else if (kind == "T") {
        ReadRow(FLines.get(), parts);
      }
    }
    // Sets the totals from the rows just read and marks them as current, so the getters work right
    // after a load.
    Prepare();
  }

  bool Export(const std::string& FileName, std::string& SavedName, int Kind) override {
    // Only kind 2, the workbook, can be written; other kinds return false and leave SavedName
    // alone.
    if (Kind != 2) return false;
    // Build prints the stored totals, which are 0 until Prepare has run.
    if (!FPrepared) Prepare();
    std::string name = FileName;
    const std::string ext = LowerCase(ExtractFileExt(name));
    // The extension is compared in lower case, so "A.XLSX" keeps its name, while "a.xls" is saved
    // as "a.xlsx". SavedName tells the caller which name was used.
    if (ext != ".xlsx") name = ChangeFileExt(name, ".xlsx");
    try {
      Build().SaveToFile(name);
    } catch (const Exception&) {
      return false;
    }
    SavedName = name;
    return FileExists(name);
  }

  // The position in the series is ignored. A copy count above 0 prints, otherwise the document is
  // opened in the viewer; a nonzero status from the command gives false.
  bool ShowInSeries(int, int) override {
    if (!FPrepared) Prepare();
    const TEXLReportSettings& settings = EXLReportSettings();
    const bool print = FCopies > 0;
    const std::string& command = print ? settings.PrintCommand : settings.ViewerCommand;
    if (command.empty()) throw Exception("TaxDocs: no viewer or print command is set");
    std::string dir = settings.TempDir.empty() ? GetTempDir() : settings.TempDir;
    ForceDirectories(dir);
    std::string pattern = IncludeTrailingPathDelimiter(dir) + (FWaybill ? "waybill" : "taxinvoice") + "_XXXXXX.xlsx";
    // mkstemps replaces the six X's in place, so pattern is the real file name from here on. The 5
    // is the length of ".xlsx", which has to follow the X's directly.
    const int fd = mkstemps(pattern.data(), 5);
    if (fd < 0) throw Exception("TaxDocs: no temporary file in \"" + dir + "\"");
    // Only the reserved name is needed; SaveToFile writes to the file by name.
    close(fd);
    Build().SaveToFile(pattern);
    if (!print) return EXLCommandRunner()(command, {pattern}, false) == 0;
    // The status is kept so that the file can be deleted whether or not printing succeeded. A
    // viewed file stays on disk.
    const int status = EXLCommandRunner()(command, {pattern, std::to_string(FCopies), ""}, true);
    DeleteFile(pattern);
    return status == 0;
  }

  // The records are copied out and in, so editing a fetched one has no effect on the document
  // until it is set again.
  void GetFirmParams(sFirmParams& Params) override { Params = FFirm; }
  void SetFirmParams(const sFirmParams& Params) override { FFirm = Params; }
  void SetPrinterIndex(int Index) override { FPrinter = Index; }
  void SetCopies(int Copies) override { FCopies = Copies; }
  void SetLinkedDocument(IBaseRepInt* Document) override { FLinked = Document; }
  int GetVersion() override { return FWaybill ? NakladnInterfaceVersion : FacturaInterfaceVersion; }
  void SetPeriod(TDateTime Begin, TDateTime End) override {
    FBegin = Begin;
    FEnd = End;
  }
  void GetFactParams(sFactParams& Params) override { Params = FFact; }
  void SetFactParams(const sFactParams& Params) override { FFact = Params; }
  // Both data sets remain the document's property: callers fill them through these pointers, must
  // not delete them, and may use them only while the document lives.
  TClientDataSet* GetClientDS() override { return FClients.get(); }
  TClientDataSet* GetTrnDS() override { return FLines.get(); }
  double GetS4() override { return FS4; }
  double GetS5a() override { return FS5a; }
  double GetS5b() override { return FS5b; }
  void Connect(TOraSession* Session, const std::string& Schema) override {
    FSession = Session;
    FSchema = Schema;
  }

 protected:
  // Shared with TFactura and TNakladn, whose setters write the same two members as Connect. The
  // session is a plain pointer and is not owned.
  TOraSession* FSession = nullptr;
  std::string FSchema;

 private:
  // Reads the first client row only and gives an empty text when there is none, so a document
  // without a client can still be built.
  std::string Client(const char* Name) {
    if (FClients->IsEmpty()) return {};
    FClients->First();
    return FClients->FieldByName(Name)->AsString();
  }

  // The printable form: the requisites, one row per line, the totals.
  TWorkbook& Build() {
    // Each call starts a new workbook and destroys the one before, so the returned reference is
    // good only until the next Build or the end of the document.
    FBook = std::make_unique<TWorkbook>();
    TWorksheet& ws = FBook->AddSheet(FWaybill ? "Накладная" : "Счет-фактура");
    auto put = [&ws](int Row, int Col, const TXLValue& Value) { ws.Cells(Row, Col).SetValue(Value); };
    const std::string date = FormatDateTime("dd.mm.yyyy", FFact.DocDate);
    put(1, 1, (FWaybill ? "ТОВАРНАЯ НАКЛАДНАЯ № " : "СЧЕТ-ФАКТУРА № ") + FFact.Number + " от " + date);
    // Replaces consignor and consignee with "--"; the seller and buyer rows are printed either
    // way.
    const bool hide = FFact.HideGoodsSellerResolver;
    const std::string seller = FFirm.InvoiceSellerName.empty() ? FFirm.SellerName : FFirm.InvoiceSellerName;
    const std::pair<const char*, std::string> header[] = {
        {"Продавец:", seller},
        {"Адрес:", FFirm.SellerAddress},
        {"ИНН/КПП продавца:", FFirm.SellerINN + "/" + FFirm.SellerKPP},
        {"Грузоотправитель и его адрес:", hide ? "--" : FFirm.ShipperName + ", " + FFirm.ShipperAddress},
        {"Грузополучатель и его адрес:", hide ? "--" : Client("K_NAME") + ", " + Client("K_ADDRESS")},
        {"К платежно-расчетному документу №", Client("PAYMENT_ORDERS")},
        {"Покупатель:", Client("NAME")},
        {"Адрес:", Client("ADDRESS")},
        {"ИНН/КПП покупателя:", Client("INN") + "/" + Client("KPP")},
        {"Основание:", Client("BASIS")},
        {"Договор:", Client("CONTRACT_CAPTION")},
    };
    // The eleven header rows take 3 to 13, row 14 stays blank and the table heads land in row 15.
    // With two lines, these fill 16 and 17, the totals go to 18 and the signatures to 20 and 21.
    int row = 3;
    for (const auto& [label, value] : header) {
      put(row, 1, label);
      put(row, 3, value);
      ++row;
    }
    ++row;
    const char* const heads[] = {"№", "Наименование", "Ед.", "Кол-во", "Цена", "Стоимость без налога",
                                 "Налоговая ставка", "Сумма налога", "Стоимость с налогом"};
    // The order of the heads must match the column numbers used for the lines and the totals
    // below.
    for (int c = 0; c < 9; ++c) put(row, c + 1, heads[c]);
    int n = 0;
    for (FLines->First(); !FLines->Eof(); FLines->Next()) {
      ++row;
      put(row, 1, ++n);
      put(row, 2, FLines->FieldByName("NAME")->AsString());
      put(row, 3, FLines->FieldByName("UNIT")->AsString());
      put(row, 4, FLines->FieldByName("QUANTITY")->AsFloat());
      put(row, 5, FLines->FieldByName("PRICE")->AsFloat());
      put(row, 6, FLines->FieldByName("AMOUNT_WO_VAT")->AsFloat());
      // A VAT_OFF of 1 prints the words for "without VAT" in place of a rate. Otherwise the format
      // drops trailing zeros, so a rate of 20 reads "20%".
      put(row, 7, FLines->FieldByName("VAT_OFF")->AsInteger() == 1
                      ? std::string("без НДС")
                      : FormatFloat("0.##", FLines->FieldByName("VAT")->AsFloat()) + "%");
      put(row, 8, FLines->FieldByName("AMOUNT_VAT")->AsFloat());
      put(row, 9, FLines->FieldByName("AMOUNT")->AsFloat());
    }
    ++row;
    put(row, 2, "Всего к оплате");
    // The totals stand under the line columns they sum: 6 without tax, 8 the tax, 9 with tax.
    put(row, 6, FS5a);
    put(row, 8, FS5b);
    put(row, 9, FS4);
    row += 2;
    put(row, 1, "Руководитель организации");
    put(row, 6, FFirm.Manager);
    put(row + 1, 1, "Главный бухгалтер");
    put(row + 1, 6, FFirm.MainBuh);
    ws.Column(1).Width = 6;
    ws.Column(2).Width = 40;
    for (int c = 3; c <= 9; ++c) ws.Column(c).Width = 14;
    return *FBook;
  }

  bool FWaybill;
  std::unique_ptr<TClientDataSet> FClients, FLines;
  // Owns the workbook that Build returns by reference; a local one would be gone before SaveToFile
  // runs.
  std::unique_ptr<TWorkbook> FBook;
  sFirmParams FFirm;
  sFactParams FFact;
  TDateTime FBegin, FEnd;
  double FS4 = 0, FS5a = 0, FS5b = 0;
  // Tells Export and ShowInSeries whether the totals have been worked out at least once.
  bool FPrepared = false;
  int FPrinter = -1, FCopies = 0;
  IBaseRepInt* FLinked = nullptr;
};

// Adds only access to the session and schema kept in TTaxDocument; the document's behaviour comes
// from there, with false selecting the invoice.
class TFactura : public TTaxDocument, public IFactura {
 public:
  TFactura() : TTaxDocument(false) {}
  TOraSession* GetSession() override { return FSession; }
  void SetSession(TOraSession* Session) override { FSession = Session; }
  void GetSchema(std::string& Schema) override { Schema = FSchema; }
  void SetSchema(const std::string& Schema) override { FSchema = Schema; }
};

// The waybill counterpart; its interface has setters for session and schema but no getters.
class TNakladn : public TTaxDocument, public INakladn {
 public:
  TNakladn() : TTaxDocument(true) {}
  void SetSession(TOraSession* Session) override { FSession = Session; }
  void SetSchema(const std::string& Schema) override { FSchema = Schema; }
};

}  // namespace

// Each call makes a new, empty document, and the shared_ptr deletes it with its last holder.
bool GetFacturaInterface(std::shared_ptr<IFactura>& Interface) {
  Interface = std::make_shared<TFactura>();
  return true;
}

bool GetNakladnInterface(std::shared_ptr<INakladn>& Interface) {
  if (!NakladnAvailable) {
    // Cleared so that a caller who passes in a pointer already in use is not left with the earlier
    // document after a false.
    Interface.reset();
    return false;
  }
  Interface = std::make_shared<TNakladn>();
  return true;
}

void SetNakladnAvailable(bool Available) { NakladnAvailable = Available; }
