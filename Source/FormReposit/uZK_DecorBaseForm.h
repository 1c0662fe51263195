// TZK_DecorBaseForm: the report-list window of the operating centre, the
// direct base of most service windows. It reads the centre's configuration
// parameters through PickerLib's parameter module, and with them the mail
// settings of the e-mail sending.
#pragma once

#include <string>

#include "uDecoratedMainBaseForm1.h"
#include "uParamDMInt.h"

class TZK_DecorBaseForm : public TDecoratedMainBaseForm_1 {
  ZK_CLASS(TZK_DecorBaseForm, TDecoratedMainBaseForm_1)

 public:
  TZK_DecorBaseForm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);

  // Designed content: the temporary id tables descendants fill before their reports run.
  TOraPackage* opTemp_Tbls;

  // The parameter Name of the parameter module: "SECTION&Key" of the
  // settings file, or a plain name of a server value. Without a module, or
  // for a name it does not know, the module's error.
  TMyParam* ParamByName(const std::string& Name);
  const IParamDMPtr& ParamDM() const { return FParamDM; }

  // The three mail records, filled from the E-MAIL parameters.
  void PrepareByEmail() override;

  // The name the letters carry as their mailer.
  static constexpr const char* MailerName = "ZK Reports";

 protected:
  void InitObjects() override;

 private:
  IParamDMPtr FParamDM;
};
