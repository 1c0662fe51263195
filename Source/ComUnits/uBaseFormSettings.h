// Small pieces the base windows share: the e-mail queue of report files,
// the SQL-filter button of a grid over a server-filtered query, and enabling
// an input control together with its look.
#pragma once

#include <memory>
#include <string>

#include "Classes.h"
#include "DBGridInterface.h"

class TControl;
class TCustomAction;
class TSpeedButton;

// ---------------------------------------------------------------------------
// TFilesForEMail: the report files waiting to be sent, per e-mail address.
// Addresses are kept sorted, once each whatever their letter case; a file
// appears once per address.

class TFilesForEMail : public TObject {
  ZK_CLASS(TFilesForEMail, TObject)

 public:
  TFilesForEMail();

  void Clear();
  int GetCount() const { return FList.Count(); }
  const std::string& GetAddress(int i) const { return FList.Strings(i); }
  // The files of address i as comma text (names with blanks quoted).
  std::string GetFiles(int i) const;
  // Queues FileName under Address; the index of the address.
  int AddFile(const std::string& Address, const std::string& FileName);
  // Removes address i with its files when i is in the list; False only when
  // the removal fails.
  bool Delete(int i);

 private:
  TStringList FList;  // owns the TSDF file set of each address
};

// ---------------------------------------------------------------------------
// TDBGridOfQuery: a small button in the bottom-right corner of a grid, shown
// while the grid's query carries a server-side filter (FilterSQL other than
// the neutral one); pressing it runs the window's filter action (its
// component "pFilter"). It follows the grid's data set: the data set's
// AfterOpen and AfterClose show and hide it.

class TDBGridOfQuery : public TObject {
  ZK_CLASS(TDBGridOfQuery, TObject)

 public:
  // A null window or grid is an assertion failure.
  TDBGridOfQuery(TComponent* AOwner, IDBGrid* AGrid);
  // Gives the grid and the watched data set their handlers back.
  ~TDBGridOfQuery() override;
  TDBGridOfQuery(const TDBGridOfQuery&) = delete;
  TDBGridOfQuery& operator=(const TDBGridOfQuery&) = delete;

  // The button, "<grid name>_SQLFilterButton".
  TSpeedButton* Button() const;

 private:
  void Watch(TDataSet* DataSet);
  void Unwatch();
  void UpdateButton();
  void ShowButton();
  void HideButton();
  TCustomAction* FilterAction() const;

  std::unique_ptr<TComponent> FHolder;
  TComponent* FForm;
  IDBGrid* FGrid;
  TDataSet* FDataSet = nullptr;
  TDataSetNotifyEvent FOldAfterOpen, FOldAfterClose;
  TDBGridDataSetChangeEvent FOldDataSetChange;
};

// ---------------------------------------------------------------------------
// Enables or disables an input control together with its look: edits become
// read-only and grey (clBtnFace) when disabled and white (clWindow) when
// enabled; group boxes and labels grey their text. With WithChildren a tab
// sheet or a custom control (a panel, a group box) treats its controls the
// same way.
void SetControlEnabled(TControl* Control, bool Enabled, bool WithChildren);
