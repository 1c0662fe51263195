// The period selector of QLXComponents_009: two date selectors (begin and
// end of the period) and scroll buttons that move the period by its kind.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "QLXSources.h"

enum class TPeriodKind { pkDay, pkMonth, pkQuarter, pkYear };
using enum TPeriodKind;

class TScrollDateTime : public TCustomPanel, public TQLXSourced {
  ZK_CLASS(TScrollDateTime, TCustomPanel)

 public:
  explicit TScrollDateTime(TComponent* owner);

  TDateTimePicker* BeginPicker;
  TDateTimePicker* EndPicker;
  TDateTime BeginDate() const { return BeginPicker->DateTime(); }
  TDateTime EndDate() const { return EndPicker->DateTime(); }
  void SetBeginDate(TDateTime value) { BeginPicker->SetDateTime(value); }
  void SetEndDate(TDateTime value) { EndPicker->SetDateTime(value); }
  void SetPeriod(TDateTime begin, TDateTime end);

  // The display format of both selectors.
  const std::string& Format() const { return BeginPicker->Format; }
  void SetFormat(const std::string& format);

  TPeriodKind Kind = pkMonth;
  // Raised when the operator changes the period (a selector, a scroll or
  // SetOperatorValue); periods set by code raise nothing.
  TNotifyEvent OnChange;
  // The operator scrolls: both ends move by one day, month, quarter or year
  // (Kind), forwards for a positive step, backwards for a negative one; an
  // end on the last day of its month stays on the last day.
  void Scroll(int step);
  // "begin;end" in the process's date format (with a time when given).
  void SetOperatorValue(const std::string& value) override;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Format", "Hint"}); }

 private:
  void Changed();
};
