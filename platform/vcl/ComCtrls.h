// Common controls: page controls and their pages, date pickers, tool bars
// and tool buttons.
#pragma once

#include <vector>

#include "DateTime.h"
#include "Graphics.h"
#include "ToolWin.h"

class TPageControl;
class TPopupMenu;

// A page of a page control. Only the active page of its control is visible.
class TTabSheet : public TWinControl {
  ZK_CLASS(TTabSheet, TWinControl)

 public:
  using TWinControl::TWinControl;
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  // Joins the pages of `control` as its last page (nullptr: leaves it).
  void SetPageControl(TPageControl* control);
  int PageIndex() const;
  bool TabVisible = true;  // whether the page shows its tab
  int ImageIndex = -1;
  // Raised when the page becomes the active page / stops being it.
  TNotifyEvent OnShow, OnHide;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Hint"}); }

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
};

enum class TTabStyle { tsTabs, tsButtons, tsFlatButtons };
using enum TTabStyle;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Pages set by code raise the pages' OnShow and OnHide only; the operator's
// choice of a page (SelectPage, SetOperatorValue) asks OnChanging first and
// raises OnChange after, as the class library does.
class TPageControl : public TWinControl {
  ZK_CLASS(TPageControl, TWinControl)

 public:
  using TWinControl::TWinControl;
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }
  void SetActivePageIndex(int index);  // -1 or out of range: no active page
  TTabStyle Style = tsTabs;

  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;
  // The operator clicks the page's tab; whether the page became active.
  bool SelectPage(TTabSheet* page);
  // The operator picks a page by name, caption or index.
  void SetOperatorValue(const std::string& value) override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};

enum class TDateTimeKind { dtkDate, dtkTime };
using enum TDateTimeKind;

// A date (or time) picker: one date-time value shown by Format.
class TDateTimePicker : public TWinControl {
  ZK_CLASS(TDateTimePicker, TWinControl)

 public:
  explicit TDateTimePicker(TComponent* owner);
  TDateTime DateTime() const { return FDateTime; }
  void SetDateTime(TDateTime value) { FDateTime = value; }
  TDateTime Date() const;  // the whole days
  void SetDate(TDateTime value);  // keeps the time of day
  TDateTime Time() const;  // the fraction of the day
  void SetTime(TDateTime value);  // keeps the day
  std::string Format;  // display format; empty: the locale's short form
  TDateTimeKind Kind = dtkDate;
  bool ShowCheckbox = false;
  bool Checked = true;
  TNotifyEvent OnChange;  // the operator changed the value
  // The operator enters a date (and time) in the process's date format.
  void SetOperatorValue(const std::string& value) override;
  bool HasPublishedProp(std::string_view name) const override {
    return NameIn(name, {"Date", "Time", "Format", "Hint"});
  }

 private:
  TDateTime FDateTime;
};

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
using enum TToolButtonStyle;

class TToolBar;

class TToolButton : public TGraphicControl {
  ZK_CLASS(TToolButton, TGraphicControl)

 public:
  using TGraphicControl::TGraphicControl;
  TToolButtonStyle Style = tbsButton;
  bool Down = false;
  bool Grouped = false;
  int ImageIndex = -1;
  TPopupMenu* DropdownMenu = nullptr;
  // A check button changes Down before its OnClick.
  void Click() override;
  void ActionChanged() override;
  void SetOperatorValue(const std::string& value) override;  // any value: a click
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Hint"}); }
};

class TToolBar : public TToolWindow {
  ZK_CLASS(TToolBar, TToolWindow)

 public:
  using TToolWindow::TToolWindow;
  // Its tool buttons, in the order of its controls.
  int ButtonCount() const;
  TToolButton* Buttons(int index) const;
  TCustomImageList* Images = nullptr;
  bool ShowCaptions = false;
  bool Flat = true;
  bool Wrapable = true;
  bool AutoSize = false;
};
