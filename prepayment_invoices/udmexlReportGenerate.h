// TdmexlReportGenerate: the document of one invoice for advance payment.
//
// The invoicing window makes one module per invoice and document and calls
// its steps in order: BuildLines (the invoice's lines from the server),
// FillDictionary (the printed invoice's fields), StoreParameters and
// SaveDocument (the invoice's stored document: its field values and lines);
// a later print reads the stored lines back (OpenDocument) and fills the
// fields anew. The printed invoice is one sheet of "payable_account.xlsx",
// chosen by the invoice kind and the local setting OtherTypeBill.
//
// The stored document holds two data sets in a text form of their own: a
// line "FIELDS" with the fields (name:type:size) and one line per row, the
// values tab-separated ("\N" for none, texts escaped). The older form, the
// published properties of TParametersOfDoc ("object TParametersOfDoc" with
// one "Name = 'value'" line each), is read too.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"
#include "Ora.h"

// The requisites of a client, its consignee or its buyer on a document.
struct TClient {
  Variant ID;
  int WHO = 0;
  std::string Name, Address, INN, KPP, Contract, OKPO, Phone, Fax, ContactFace, BankName, SettAcc, CorrAcc, BIK,
      BankDesc, ContractNumber;
  Variant ContractDate;
  std::string ContractType, WarrantNumber;
  Variant WarrantDate;
  std::string WarrantToWhom;
  bool WarrantUse = false;
  std::string CtrlPosition, CtrlFio, HeadPosition, HeadFio, HeadFioRP, HeadDoc;
};

class TdmexlReportGenerate : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TdmexlReportGenerate, TEXLBaseMGComReport_ZKDM)

 public:
  TdmexlReportGenerate(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, int APayableID,
                       uint8_t ADocKind, uint8_t AAccountType);
  // The module made and set up (its creation steps run).
  static TdmexlReportGenerate* Create(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                      int APayableID, uint8_t ADocKind, uint8_t AAccountType);

  void AfterCreate() override;

  // Fills ds with the invoice's lines; the number of lines the server gave.
  int BuildLines(int IsCreate);
  void FillDictionary();
  // One row of cldsParametersOfDoc per dictionary field, in dictionary order.
  void StoreParameters();
  // Stores both data sets as the invoice's document (no commit: the caller
  // commits with its work).
  void SaveDocument(TDataSet* Parameters, TDataSet* Lines);
  // Reads the stored document back; raises when there is none.
  void LoadDocument(TClientDataSet* Parameters, TClientDataSet* Lines);
  void OpenDocument();
  // FillDictionary, StoreParameters and SaveDocument.
  void Synchronise();
  // Builds the current sheet into the file; False when it could not be
  // written.
  bool SaveToFile(const std::string& Path);

  // The tax invoice (and, when wanted, its waybill) of the invoice (see
  // udmexlReportGenerate_Tax.cpp); the number of lines, 0 when nothing was
  // made (NumberExists tells a number already booked). With IsCreate the
  // booking, the stored document and the invoice's link are committed
  // together; every failure rolls back.
  struct TTaxRequest {
    int Number = 0;
    std::string Prefix;
    int PrinterIndex = -1, Copies = 0;
    bool ByEmail = false;
    std::string Address;
    std::string FileName;  // "%s" stands for the number text
    std::vector<std::string>* AddressList = nullptr;
    std::vector<std::string>* SavedList = nullptr;
    int Update = 0;
    bool IsCreate = false;
    uint8_t SaveKinds = 0, WantedKinds = 0;  // 2 the tax invoice, 4 the waybill
    TDateTime DocDate;
    std::string SuffDivider, PrefDivider, Suffix;
  };
  int CreateTaxDocuments(const TTaxRequest& Request, bool& NumberExists);

  // The current report and its sheet name.
  TEXLReport* CurrentReport() const { return FCurrent; }
  std::string CurrentSheet() const;

  // Text forms of the stored document (exposed for the tests).
  static std::string DataSetToText(TDataSet* DataSet);
  static void TextToDataSet(const std::string& Text, TClientDataSet* Target);
  // The dictionary field of a published property of TParametersOfDoc;
  // empty for a name the class does not have.
  static std::string PropertyToDictionaryField(const std::string& Property);
  // The additional signatories of a type (1 head, 2 chief accountant) as one
  // text: mode 1 their positions (and grounds), 2 signature lines, 3 names.
  std::string SignatoriesText(int Type, int Mode);
  // A proxy's text: the PROXY_DOC_TEXT prefix, a blank and its number and
  // date (a date of 1 January 1980 or earlier counts as none); empty with
  // neither.
  std::string ProxyText(const std::string& Number, TDateTime Date);
  // Server parameters of the parameter module: a flag, a text, and a date
  // (its text read as a day number, 1 January 1980 when it is not one).
  bool ParamFlag(const std::string& Name);
  std::string ParamText(const std::string& Name);
  TDateTime ParamDate(const std::string& Name);
  // The document parameters of the tax invoice that come from the parameter
  // module (proxies, their texts and switches) and the main service's name.
  void FillProxyParams(struct sFactParams& Params);

  // Components.
  TClientDataSet* ds;
  TClientDataSet* cldsParametersOfDoc;
  TOraQuery* qryPayable;
  TOraStoredProc* stprocPayableAccount;
  TOraPackage* opPayable;
  TOraPackage* opBglPack;
  TEXLReport *exlrptAccount, *exlrptSellingAccount, *exlrptSellingAccountOther, *exlrepAccountByContract,
      *exlrptInvoce;

  // State.
  int PayableID;
  uint8_t DocKind;
  uint8_t AccountType;
  bool PriceWithVAT = false, CostWithDiscount = false, OtherTypeBill = false;
  bool UseAdditionalSignatories = false;
  bool ShowExpiredDate = false;
  int ExpiredDateCount = 0;
  Variant PeriodBegin, PeriodEnd;
  std::string RealAddress;
  bool SyncMode = false;
  bool HideGoodsSellerResolver = false;
  std::string NumberFormat;  // the format given to the current sheet's amount cell

  TClient Client, Consignee, Buyer;

 protected:
  void DataModuleCreate() override;

 private:
  void ReadClientRequisites();
  // The contract number, type and date of a party (and its text).
  void ReadContract(TClient& Party, bool TextToo);
  void dsCalcFields(TDataSet* DataSet);
  void HideRow(TWorksheet& Sheet, int Row);
  void HideRows(TWorksheet& Sheet, int First, int Last);
  void AfterSheetBuild(TWorksheet& Sheet);
  void BeforeSheetBuild();
  bool HasField(const std::string& Name);
  void SetField(const std::string& Name, const std::string& Value);
  Variant Fn(TOraPackage* Package, const std::string& Routine, const std::vector<Variant>& Args = {});

  TEXLReport* FCurrent = nullptr;
  std::string FSchemaName;
};
