// TaxDocsLib, the tax-document library: tax invoices (IFactura) and
// waybills (INakladn) laid out from a client row, line rows and two
// parameter records, shown, printed, stored as a stream beginning "BGL"
// and exported as workbooks. The interfaces keep the library's method
// order; the records are plain structures here.
#pragma once

#include <memory>
#include <string>

#include "DateTime.h"

class TClientDataSet;
class TOraSession;

// The seller's requisites, the shipping firm and a second firm, and the
// country settings printed on the documents.
struct sFirmParams {
  std::string ShipperName, ShipperAddress, ShipperINN, ShipperOKPO, ShipperPhone, ShipperKPP, ShipperFax,
      ShipperBankDesc;
  std::string SecondName, SecondAddress, SecondINN, SecondOKPO, SecondPhone, SecondKPP, SecondFax, SecondBankDesc;
  std::string SellerName, SellerAddress, SellerINN, SellerOKPO, SellerPhone, SellerKPP, SellerFax, SellerBankDesc,
      SellerBankName, SellerSettAcc, SellerCorrAcc, SellerBIK;
  std::string InvoiceSellerName, Manager, MainBuh, Country, MgrJobTitle, MbJobTitle;
  std::string ResolverTitle, ResolverName, ReleasorTitle, ReleasorName, HeadManagerRP;
  std::string KBe, Settlement, CertificateSeries, CertificateNumber, CertificateDate, SendMode;
  bool ByProxy = false, SplitGoods = false;
  std::string ManagerRP, MgrJobTitleRP;
};

// The parameters of one tax invoice.
struct sFactParams {
  std::string Number;  // prefix, number and suffix as printed
  int Precision = 2;
  TDateTime DocDate;
  bool PrintDogovorNumber = false, PrintContractType = false, SplitGoods = false;
  std::string FieldVal;
  int AskUseRemark = 0;
  std::string PlaceCounting, MainServiceName, BashInvoiceComment;
  bool UseManagerByProxy = false;
  std::string ManagerByProxyNum;
  TDateTime ManagerByProxyDate;
  std::string ManagerByProxyName;
  bool UseAccountantByProxy = false;
  std::string AccountantByProxyNum;
  TDateTime AccountantByProxyDate;
  std::string AccountantByProxyName;
  bool UkrShowPriceWithVat = false, UkrUseInterval = false, UkrShowVatInWords = false, UkrShowVatColumn = true;
  std::string ProxyDocText;
  bool ShowManagerInFact = false, ShowClientNumberInFact = false, UseGoodsResolverByProxy = false;
  std::string GoodsResolverByProxyNum;
  TDateTime GoodsResolverByProxyDate;
  std::string GoodsResolverByProxyName;
  bool HideGoodsSellerResolver = false;
  bool UseFactAddressForReceiver = false;
  int Reserved = -1;
};

class IBaseRepInt {
 public:
  virtual ~IBaseRepInt() = default;
  virtual void Prepare() = 0;
  virtual void SaveToStream(std::string& Stream) = 0;
  virtual void LoadFromStream(const std::string& Stream) = 0;
  // Writes the document as a workbook; True when written (kind 2: a workbook).
  virtual bool Export(const std::string& FileName, std::string& SavedName, int Kind) = 0;
  // Shows (or, with copies set, prints) the document; False stops a series.
  virtual bool ShowInSeries(int NumberInSeries, int Count) = 0;
  virtual void GetFirmParams(sFirmParams& Params) = 0;
  virtual void SetFirmParams(const sFirmParams& Params) = 0;
  virtual void SetPrinterIndex(int Index) = 0;
  virtual void SetCopies(int Copies) = 0;
  virtual void SetLinkedDocument(IBaseRepInt* Document) = 0;
  virtual int GetVersion() = 0;
  virtual void SetPeriod(TDateTime Begin, TDateTime End) = 0;
};

class IBaseBGLInt : public virtual IBaseRepInt {
 public:
  virtual void GetFactParams(sFactParams& Params) = 0;
  virtual void SetFactParams(const sFactParams& Params) = 0;
  // The client row (71 values) and the line rows (19 values each).
  virtual TClientDataSet* GetClientDS() = 0;
  virtual TClientDataSet* GetTrnDS() = 0;
  // Sales-book sums after Prepare: with VAT, without VAT, the VAT.
  virtual double GetS4() = 0;
  virtual double GetS5a() = 0;
  virtual double GetS5b() = 0;
  virtual void Connect(TOraSession* Session, const std::string& Schema) = 0;
};

class IFactura : public virtual IBaseBGLInt {
 public:
  virtual TOraSession* GetSession() = 0;
  virtual void SetSession(TOraSession* Session) = 0;
  virtual void GetSchema(std::string& Schema) = 0;
  virtual void SetSchema(const std::string& Schema) = 0;
};

class INakladn : public virtual IBaseBGLInt {
 public:
  virtual void SetSession(TOraSession* Session) = 0;
  virtual void SetSchema(const std::string& Schema) = 0;
};

inline constexpr int FacturaInterfaceVersion = 21;
inline constexpr int NakladnInterfaceVersion = 10;

// The library's two exports: False when no interface is given.
bool GetFacturaInterface(std::shared_ptr<IFactura>& Interface);
bool GetNakladnInterface(std::shared_ptr<INakladn>& Interface);
// Tests may take the waybill library away (False from GetNakladnInterface).
void SetNakladnAvailable(bool Available);
