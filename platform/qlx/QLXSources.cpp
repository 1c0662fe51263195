/*
 * Supplies what the package's components share. A default text is looked up through a reference to
 * a replaceable source, with the caller's fallback when either the source or the id is absent. The
 * locale functions rewrite the process's format settings letter by letter on each call, so a
 * changed setting shows at the next call.
 */
#include "QLXSources.h"

#include <cctype>

#include "Menus.h"
#include "SysUtils.h"

std::string TQLXDefSources::Text(int id) const {
  auto it = FTexts.find(id);
  return it == FTexts.end() ? std::string() : it->second;
}

void TQLXSourcesReference::SetDefSources(TQLXDefSources* sources) {
  if (sources == FDefSources) return;
  // The notification moves with the pointer, so that the old source no longer reports here and the
  // new one does.
  if (FDefSources) RemoveFreeNotification(FDefSources);
  FDefSources = sources;
  if (FDefSources) FreeNotification(FDefSources);
}

std::string TQLXSourcesReference::Text(int id, const std::string& fallback) const {
  return FDefSources && FDefSources->HasText(id) ? FDefSources->Text(id) : fallback;
}

void TQLXSourcesReference::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Clears the pointer when the source goes away; Text then answers with its fallbacks instead of
  // reading a freed object.
  if (operation == TOperation::opRemove && component == FDefSources) FDefSources = nullptr;
}

namespace {

// The run-time library's notation (any letter case; "n" for minutes) to
// the picker's: "d", "M" and "y" for dates, "H" (or "h" with AM/PM), "m"
// and "s" for times.
std::string PickerDate(const std::string& format) {
  std::string result;
  for (char c : format) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "DD.MM.YYYY" becomes "dd.MM.yyyy"; separators pass through unchanged.
    result += lower == 'm' ? 'M' : lower == 'd' || lower == 'y' ? lower : c;
  }
  return result;
}

std::string PickerTime(const std::string& format, bool twelveHours) {
  std::string result;
  for (char c : format) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "hh:nn:ss" becomes "HH:mm:ss", or "hh:mm:ss tt" with twelveHours.
    if (lower == 'h')
      result += twelveHours ? 'h' : 'H';
    else if (lower == 'n' || lower == 'm')
      result += 'm';
    else
      result += lower == 's' ? 's' : c;
  }
  return twelveHours ? result + " tt" : result;
}

}  // namespace

std::string GetLocaleDateFormat() { return PickerDate(FormatSettings().ShortDateFormat); }

std::string GetLocaleTimeFormat() {
  const TFormatSettings& fs = FormatSettings();
  return PickerTime(fs.LongTimeFormat, !fs.TimeAMString.empty());
}

std::string GetLocaleDateTimeFormat() { return GetLocaleDateFormat() + " " + GetLocaleTimeFormat(); }

void MenuOpen(TPopupMenu* menu, TControl* control) {
  if (!menu) return;
  menu->PopupComponent = control;
  menu->Popup(control ? control->Left : 0, control ? control->Top + control->Height : 0);
}
