/*
 * Holds the delivery settings of a report run and keeps them consistent. The mode must be one of
 * the offered set, and the address index must lie within the list, so changes of either set or
 * list correct the dependent value. Operator input is split into pairs and goes through the same
 * setters, so it meets the same checks and raises the same events.
 */
#include "ReportSettings.h"

#include <algorithm>

#include "SysUtils.h"

namespace {

// The range test comes first because shifting by a negative or too large count is undefined.
bool Offers(TRepModes modes, int mode) { return mode >= rmShow && mode <= rmEMail && (modes & (1u << mode)); }

// The address as a folder name: characters no file name may hold become "_".
std::string AddressFolder(const std::string& address) {
  std::string name = Trim(address);
  // For example "a/b:c" becomes "a_b_c", which keeps an address from opening further folder
  // levels.
  for (char& c : name)
    if (std::string_view("\"*/:<>?[\\]|").find(c) != std::string_view::npos) c = '_';
  return name;
}

}  // namespace

TReportSettings::TReportSettings(TComponent* owner) : TCustomPanel(owner) {
  FolderSavingRep = new TEdit(this);
  FolderSavingRep->SetParent(this);
  FolderSendRep = new TEdit(this);
  FolderSendRep->SetParent(this);
  Mn_EmailFolder = new TPopupMenu(this);
  Mn_SendRepFolder = new TPopupMenu(this);
  FolderSendRep->SetPopupMenu(Mn_SendRepFolder);
  // Setting the index to itself clips it again: with index 3 and a list cut to two entries it
  // becomes 1.
  EmailList.OnChange = [this](TObject*) { SetEmailIndex(FEmailIndex); };
}

// EmailList is destroyed after this body, so its handler, which uses the panel, is detached first.
TReportSettings::~TReportSettings() { EmailList.OnChange = nullptr; }

void TReportSettings::SetRepMode(int mode) {
  if (!Offers(FModeList, mode))
    throw Exception("TReportSettings \"" + Name() + "\": the mode " + std::to_string(mode) + " is not offered");
  if (mode == FRepMode) return;
  FRepMode = mode;
  if (OnChangeMode) OnChangeMode(this);
}

void TReportSettings::SetModeList(TRepModes modes) {
  // Unknown bits are dropped before the test for an empty set, so 8 raises while 9 counts as 1.
  modes &= rmsShow | rmsSave | rmsEMail;
  if (modes == 0) throw Exception("TReportSettings \"" + Name() + "\": no mode offered");
  // Must be stored before SetRepMode below, which checks the mode against it.
  FModeList = modes;
  if (Offers(modes, FRepMode)) return;
  // The set is not empty here, so the search ends at a valid mode. With mode 0 and the set 6 it
  // stops at 1, and OnChangeMode follows.
  int first = rmShow;
  while (!Offers(modes, first)) ++first;
  SetRepMode(first);
}

std::string TReportSettings::FldrEmailAddr() const {
  const std::string folder = AddressFolder(CurrentEmail());
  const std::string send = IncludeTrailingPathDelimiter(FldrSendRep());
  return folder.empty() ? send : send + folder + PathDelim;
}

void TReportSettings::SetUseCurrentRecord(bool value) {
  if (value == FUseCurrentRecord) return;
  FUseCurrentRecord = value;
  if (OnCurrentRecChange) OnCurrentRecChange(this);
}

// An empty list gives the bounds -1 and -1, hence no choice.
void TReportSettings::SetEmailIndex(int index) { FEmailIndex = std::clamp(index, -1, EmailList.Count() - 1); }

std::string TReportSettings::CurrentEmail() const { return FEmailIndex >= 0 ? EmailList[FEmailIndex] : ""; }

void TReportSettings::SetOperatorValue(const std::string& value) {
  TStringList pairs;
  pairs.Delimiter = ';';
  // Only ";" separates, so a folder name with blanks stays whole.
  pairs.StrictDelimiter = true;
  pairs.SetDelimitedText(value);
  // Pairs take effect one by one; those before a bad pair stay applied when it raises.
  for (int i = 0; i < pairs.Count(); ++i) {
    const std::string pair = Trim(pairs[i]);
    // The first "=" divides the pair, so a value may itself contain "=".
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) throw Exception("TReportSettings \"" + Name() + "\": \"" + pair + "\" is no key=value");
    ApplySetting(LowerCase(Trim(pair.substr(0, eq))), Trim(pair.substr(eq + 1)));
  }
}

void TReportSettings::ApplySetting(const std::string& key, const std::string& value) {
  static const char* const modes[] = {"show", "save", "email"};
  if (key == "mode") {
    // The position in the table is the mode number, so its order must follow rmShow, rmSave,
    // rmEMail.
    auto named = std::find_if(std::begin(modes), std::end(modes), [&](const char* m) { return SameText(m, value); });
    SetRepMode(named != std::end(modes) ? static_cast<int>(named - std::begin(modes)) : OperatorInt(*this, value));
  } else if (key == "folder") {
    SetFldrSavingRep(value);
  } else if (key == "sendfolder") {
    SetFldrSendRep(value);
  } else if (key == "unique") {
    IsNewFileName = OperatorBool(*this, value);
  } else if (key == "autoprint") {
    AutoPrint = OperatorBool(*this, value);
  } else if (key == "copies") {
    Copies = OperatorInt(*this, value);
  } else if (key == "printer") {
    PrinterIndex = OperatorInt(*this, value);
  } else if (key == "current") {
    SetUseCurrentRecord(OperatorBool(*this, value));
  } else if (key == "address") {
    int index = EmailList.IndexOf(value);
    if (index < 0) index = EmailList.Add(value);
    SetEmailIndex(index);
    UseCurrentAddress = true;
  } else if (key == "short") {
    ShortStyle = OperatorBool(*this, value);
  } else {
    throw Exception("TReportSettings \"" + Name() + "\" has no setting \"" + key + "\"");
  }
}
