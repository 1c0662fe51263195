/*
 * Moves and sets a period held in two date selectors, which are its only storage. Scrolling and
 * operator input compute both ends first, then set them and raise OnChange once through Changed.
 */
#include "ScrollDateTime.h"

#include <cmath>

#include "DateTime.h"
#include "SysUtils.h"

TScrollDateTime::TScrollDateTime(TComponent* owner) : TCustomPanel(owner) {
  BevelOuter = bvNone;
  BeginPicker = new TDateTimePicker(this);
  BeginPicker->SetParent(this);
  EndPicker = new TDateTimePicker(this);
  EndPicker->SetParent(this);
  BeginPicker->OnChange = EndPicker->OnChange = [this](TObject*) { Changed(); };
}

void TScrollDateTime::SetPeriod(TDateTime begin, TDateTime end) {
  SetBeginDate(begin);
  SetEndDate(end);
}

void TScrollDateTime::SetFormat(const std::string& format) { BeginPicker->Format = EndPicker->Format = format; }

void TScrollDateTime::Changed() {
  if (OnChange) OnChange(this);
}

namespace {

bool IsLastDayOfMonth(TDateTime date) {
  return MonthOf(date) != MonthOf(TDateTime(date.Value + 1));
}

TDateTime MoveDate(TDateTime date, TPeriodKind kind, int step) {
  // Months per step, indexed by TPeriodKind, so the order must match the enum; 0 marks days.
  static const int months[] = {0, 1, 3, 12};
  const int count = months[static_cast<int>(kind)] * step;
  if (count == 0) return TDateTime(date.Value + step);
  // IncMonth shortens a day the target month lacks: 31 January plus one month gives the last day
  // of February.
  const TDateTime moved = IncMonth(date, count);
  if (!IsLastDayOfMonth(date)) return moved;
  const double time = date.Value - std::floor(date.Value);
  // From 28 February 2023 IncMonth gives 28 March, which this line moves to 31 March. The floor
  // drops the end-of-day time of EndOfTheMonth so that the original time can be added.
  return TDateTime(std::floor(EndOfTheMonth(moved).Value) + time);
}

}  // namespace

void TScrollDateTime::Scroll(int step) {
  if (step == 0) return;
  SetPeriod(MoveDate(BeginDate(), Kind, step), MoveDate(EndDate(), Kind, step));
  Changed();
}

void TScrollDateTime::SetOperatorValue(const std::string& value) {
  const size_t semicolon = value.find(';');
  if (semicolon == std::string::npos || !Enabled())
    throw Exception("TScrollDateTime \"" + Name() + "\": \"" + value + "\" is no period begin;end");
  TDateTime begin, end, day = 0;
  const std::string endText = Trim(value.substr(semicolon + 1));
  bool ok = TryStrToDateTime(Trim(value.substr(0, semicolon)), begin);
  // An end given as a day alone takes in the whole of that day, as the window's own periods do.
  if (endText.find(':') == std::string::npos && TryStrToDate(endText, day)) end = day + 1 - 1.0 / MSecsPerDay;
  else ok = ok && TryStrToDateTime(endText, end);
  // Tested before SetPeriod, so a bad end leaves both selectors untouched.
  if (!ok) throw Exception("TScrollDateTime \"" + Name() + "\": \"" + value + "\" holds no dates");
  SetPeriod(begin, end);
  Changed();
}
