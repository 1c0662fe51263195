// The edit panel of QLXComponents_009: a read-only edit box that shows a
// choice, a pick button (the panel's OnClick) and a delete button
// (OnDeleteClick, shown when CanDelete).
#pragma once

#include "ExtCtrls.h"
#include "QLXSources.h"
#include "StdCtrls.h"

using TDeleteClickEvent = std::function<void(TObject* Sender, bool& Handled)>;

class TEditPanel : public TCustomPanel, public TQLXSourced {
  ZK_CLASS(TEditPanel, TCustomPanel)

 public:
  explicit TEditPanel(TComponent* owner);

  TEdit* Edit;
  std::string EmptyText;  // shown greyed while the edit box is empty
  bool CanDelete = true;
  TDeleteClickEvent OnDeleteClick;

  // The operator presses the pick button: OnClick.
  void ClickButton();
  // The operator presses the delete button: OnDeleteClick; when the handler
  // leaves Handled off, the edit box is emptied.
  void ClickDelete();
  // "click" or "delete": the button of that name.
  void SetOperatorValue(const std::string& value) override;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Hint"}); }
};
