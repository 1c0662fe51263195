// Data controls: the data navigator.
#pragma once

#include <array>

#include "DB.h"
#include "ExtCtrls.h"

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using enum TNavigateBtn;
using TNavButtonSet = TSet<TNavigateBtn>;
using TNavClick = std::function<void(TObject* Sender, TNavigateBtn Button)>;

// Buttons that move through and change the records of a data source's data
// set. A button is enabled as the data set's state allows (ButtonEnabled).
class TDBNavigator : public TCustomPanel {
  ZK_CLASS(TDBNavigator, TCustomPanel)

 public:
  explicit TDBNavigator(TComponent* owner);

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

  TNavButtonSet VisibleButtons{nbFirst, nbPrior, nbNext,   nbLast,   nbInsert,
                               nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};
  TStringList Hints;  // one per button, in button order
  bool Flat = false;
  bool ConfirmDelete = true;
  std::array<TBitmap, 10> Glyphs;  // by button

  bool ButtonEnabled(TNavigateBtn button) const;
  // The operator presses a button: BeforeAction (an EAbort from it stops
  // the press silently), the data set's move or change (a deletion asks
  // first when ConfirmDelete), then OnClick. A hidden or disabled button
  // does nothing.
  void BtnClick(TNavigateBtn button);
  TNavClick BeforeAction;
  TNavClick OnClick;  // the navigator's own click, with the button

  void Notification(TComponent* component, TOperation operation) override;

 private:
  void DoAction(TDataSet& dataSet, TNavigateBtn button);
  TDataSource* FDataSource = nullptr;
};
