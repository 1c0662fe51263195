// TSelectBaseFrm: the base of the selection dialogs. It shows one query
// (OraQuery1) and hands back the current row (single selection) or the
// marked rows (multiple selection) as a TDBItemList, through GetList, the
// only way to run it.
#pragma once

#include <string>

#include "ComCtrls.h"
#include "DBCtrls.h"
#include "uDlgBaseForm.h"

class TDBItem;
class TDBItemList;

class TSelectBaseFrm : public TDlgBaseForm {
  ZK_CLASS(TSelectBaseFrm, TDlgBaseForm)

 public:
  TSelectBaseFrm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, bool AMultiSelect);

  // Designed content.
  TToolBar* ToolBar3;
  TDBNavigator* DBNavigator3;
  TDataSource* DataSource1;
  TToolButton* ToolButton1;  // separator after the navigator
  TToolButton* btnCheckAll;
  TToolButton* btnUnCheckAll;
  TToolButton* btnInvCheck;
  TToolButton* btnSeparator;
  TAction* actSelectAll;
  TAction* actRemSelection;
  TAction* actInvertSelection;

  // Runs the dialog: List gets the chosen rows (its items are marked when
  // the dialog comes up). False when nothing was chosen.
  bool GetList(TDBItemList* List);
  // Not to be called: GetList shows the dialog. A warning, and cancel.
  int ShowModal();

  bool MultiSelect() const { return FMultiSelect; }
  std::string KeyFieldName = "ID";  // a descendant may change it before FormCreate ends
  bool EmptyCheck = false;          // an empty query is announced instead of shown

  virtual void GetKeyFields(TStrings& Strings);
  virtual void SetMultiSelect(bool Value);
  virtual std::unique_ptr<TDBItem> GetDBItem();
  virtual void LocateItem(const TDBItem& Item);
  virtual bool CanCloseOk();
  virtual void AppendList(TDBItemList* List);
  virtual void BeforeFillList(int /*RecordCount*/) {}
  virtual void FillListItem() {}
  virtual void AfterFillList() {}
  virtual bool HasRecords();
  virtual void ShowNoRecords();
  virtual void ShowNotSelected();
  virtual void ShowNothingToSelect();
  virtual bool IsAllSelected(TDBItemList* List);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void actSelectAllExecute(TObject* Sender);
  void actInvertSelectionExecute(TObject* Sender);
  void actRemSelectionExecute(TObject* Sender);

 private:
  bool HasCheckedRows();
  void ApplyPreselection();
  void SetupSingleSelection();
  void FillList(TDBItemList* List);
  TToolButton* NewToolButton(const std::string& Name, TAction* Action, bool Separator);

  bool FMultiSelect = false;
  TDBItemList* FPreselection = nullptr;  // the caller's
};
