// TEXLBaseMGComReportDM: the report module as the service windows see it.
// It answers IEXLReportDM, makes the list of items (the checked master
// records) a report covers, runs the report's work query once per item with
// a progress window, reads the issuer and user header, and is freed when the
// window drops the last reference to its interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "uEXLOraBaseForm.h"
#include "uEXLReportDMInt.h"
#include "uItemID.h"
#include "uScrollComponents.h"

// How OpenQuery runs the work query.
enum TOpenMode { omOpen, omExecute };
using TOpenModes = TSet<TOpenMode>;

using TItemQueryEvent = std::function<void(TDBItem* Item, TCustomOraQuery* Query)>;

class TEXLBaseMGComReportDM : public TEXLOraBaseReportDM, public IEXLReportDM {
  ZK_CLASS(TEXLBaseMGComReportDM, TEXLOraBaseReportDM)

 public:
  // The three integers are accepted and not used.
  TEXLBaseMGComReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  // Makes a module of class T: its constructor, OnCreate, AfterCreate, then
  // the lookup of the default work query. Every report factory calls it.
  template <class T = TEXLBaseMGComReportDM>
  static T* CreateEx(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0) {
    return CreateComponent<T>(AOwner, ASession, ASchema, ADataSet, X, Y, Z);
  }
  template <class T = TEXLBaseMGComReportDM>
  static T* Create(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet) {
    return CreateEx<T>(AOwner, ASession, ASchema, ADataSet);
  }

  // The module's interface. The module is freed when the last reference
  // goes (it then leaves its owner); it must not be used afterwards.
  IEXLReportDMPtr GetInterface();

  void AfterConstruction() override;
  void AfterCreate() override;
  void FreeData() override;
  void Prepare() override;

  // ---- IEXLReportDM
  void SetOnSaveError(TSaveErrorEvent Handler) override { OnSaveError = std::move(Handler); }
  void SetPeriod(TDateTime ABegin, TDateTime AEnd) override { TEXLOraBaseReportDM::SetPeriod(ABegin, AEnd); }
  void SetDataSet(TDataSet* ADataSet) override { DataSet = ADataSet; }
  void SetMasterDataSet(TDataSet* ADataSet) override;
  void SetReportParams(const TStringList& /*Params*/) override {}
  void SetShowProgress(bool Value) override { TQLXBaseDM::SetShowProgress(Value); }
  void SetQuiet(bool Value) override { TQLXBaseDM::SetQuiet(Value); }
  void SetKeepOldFile(bool Value) override { TEXLBaseReportDM::SetKeepOldFile(Value); }
  void SetUniqueFileName(bool Value) override { TEXLBaseReportDM::SetUniqueFileName(Value); }
  std::string GetTitle() override { return Title; }
  void SetTitle(const std::string& Value) override { TEXLBaseReportDM::SetTitle(Value); }
  bool IsEmpty() override { return TEXLBaseReportDM::IsEmpty(); }
  bool IsPrepared() override { return Prepared; }
  std::string GetName() override { return Name(); }
  TDataSet* GetDataSet() override { return DataSet; }
  void Show() override { TEXLBaseReportDM::Show(); }
  bool ShowInSeries(int AIndex, int ACount) override { return TEXLBaseReportDM::ShowInSeries(AIndex, ACount); }
  void SetAutoPrint(int ACopies, int APrinterIndex) override { TEXLBaseReportDM::SetAutoPrint(ACopies, APrinterIndex); }
  // Save; a failure is told to OnSaveError and raised.
  bool SaveToFile(const std::string& AFileName) override;
  bool SaveToFolder(const std::string& AFolder, const std::string& AExt) override;
  std::string GetSavedFileName() override { return SavedFileName; }
  TDBItemListEx* GetItemList() override { return ItemList; }

  // ---- items and the work query
  virtual void SetUseMaster(bool Value) { UseMaster = Value; }
  // CountData (True) or CountDataNoList (False).
  void SetCountByItems(bool Value);
  void DoCountData();
  virtual TCustomOraQuery* GetWorkQuery() { return DefaultQuery; }
  virtual TClass GetDefaultQueryClass() { return TCustomOraQuery::StaticClass(); }
  static bool HasCursorParam(const TCustomOraQuery* Query);
  bool OpenQuery(TCustomOraQuery* Query);
  // A stored procedure owned by the module on Session, the schema in front
  // of its name, prepared; nullptr when any step fails.
  TOraStoredProc* CreateStoredProc(const std::string& Name);
  TOraStoredProc* GetUserProc();
  virtual TOraStoredProc* GetInfEmitentProc();
  void GetUserName();
  void InfEmitentProc();
  // A field of the issuer record by name (FIRM_NAME, INN ...).
  std::string GetFirmInfo(const std::string& Name) const;

  // ---- fields (declaration order of the module)
  TDataSet* DataSet = nullptr;        // item data set, not owned
  TDataSet* MasterDataSet = nullptr;  // master data set, not owned
  TDBItemListEx* ItemList = nullptr;  // the list in use, not owned
  TDBItemListEx OwnItemList;
  TStringList FirmInfo;
  bool UseMaster = false;
  TScrollComponent* QueryEntry = nullptr;  // the module's queries, owned by the registry
  TCustomOraQuery* DefaultQuery = nullptr;
  TItemQueryEvent OnSetParams;
  TItemQueryEvent OnAfterOpen;
  std::string FirmName;
  int EmitentID = 0;
  std::string UserName;
  TSaveErrorEvent OnSaveError;
  int Mark = 0;
  TOpenModes OpenModes{omOpen};

 protected:
  // The module's OnCreate and OnDestroy; a report's own handlers call them first.
  virtual void DataModuleCreate();
  virtual void DataModuleDestroy() {}

  virtual void CountItem(TDBItem* Item);
  virtual void BeforeCountData() {}
  virtual void AfterCountData() {}
  virtual std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet);
  virtual bool NeedTiming() { return false; }

  void CountNextItem(TDBItem* Item) { CountItem(Item); }
  void OpenItemQuery(TDBItem* Item, TCustomOraQuery* Query);
  void CountData();
  void CountDataNoList();
  void FillList(TDBItemListEx& List);
  void FillListFromDataSet(TDBItemListEx& List, bool All);
  void FindDefaultQuery();

 private:
  // Steps the progress while the list is loaded; a cancel raises the user break.
  void StepLoading();
  static std::vector<TDataSet*> DetailsOf(TDataSet* Master);
  // The frame of both counting steps: progress, errors, AfterCountData, timing.
  void CountFrame(const std::function<void()>& Count);

  void (TEXLBaseMGComReportDM::*FCountDataProc)() = &TEXLBaseMGComReportDM::CountData;
  TOraStoredProc* FUserProc = nullptr;
  TOraStoredProc* FInfEmitentProc = nullptr;
  std::weak_ptr<IEXLReportDM> FInterface;
};
