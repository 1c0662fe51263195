/*
 * Gives a service window its configuration parameters and turns the mail ones into the records a
 * letter is sent from. InitObjects obtains the parameter module, so it has to run before
 * ParamByName or PrepareByEmail, which otherwise end in an exception. PrepareByEmail looks each
 * value up again at every call and keeps no copies in the form.
 */
#include "uZK_DecorBaseForm.h"

#include "uPickerLibInt.h"
#include "uParams.h"

TZK_DecorBaseForm::TZK_DecorBaseForm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                                     const char* AIconName)
    : TDecoratedMainBaseForm_1(AMode, AHost, AServiceGUID, AIconName) {
  opTemp_Tbls = new TOraPackage(this);
  opTemp_Tbls->SetName("opTemp_Tbls");
  opTemp_Tbls->SetSession(MainSession);
  opTemp_Tbls->SetPackageName("OWNER.TEMPORARY_TABLES_PACK");
  btnByEmailOperation->SetCaption("");
}

void TZK_DecorBaseForm::InitObjects() {
  // The module comes before the inherited step, so that code run from there can already read
  // parameters.
  GetIntParamDM(FParamDM, Session, Shema);
  TDecoratedMainBaseForm_1::InitObjects();
}

TMyParam* TZK_DecorBaseForm::ParamByName(const std::string& Name) {
  if (!FParamDM)
    throw Exception("TZK_DecorBaseForm.ParamByName: no parameter module for \"" + Name + "\" (PickerLib)");
  return FParamDM->ParamByName(Name);
}

void TZK_DecorBaseForm::PrepareByEmail() {
  TDecoratedMainBaseForm_1::PrepareByEmail();
  TSMTPConnectInfo& smtp = *SMTPInfo();
  smtp.SmtpServer = ParamByName("E-MAIL&Srv")->GetAsString();
  smtp.SmtpPort = ParamByName("E-MAIL&Port")->GetAsInteger();
  smtp.NeedAuth = ParamByName("E-MAIL&ISPswrd")->GetAsBoolean();
  // With authentication off, user and password keep whatever the inherited PrepareByEmail left in
  // them.
  if (smtp.NeedAuth) {
    smtp.SmtpUser = ParamByName("E-MAIL&Usr")->GetAsString();
    smtp.SmtpPassword = ParamByName("E-MAIL&Wrd")->GetAsString();
  }
  smtp.MailerName = MailerName;

  TEMailMessageComInfo& message = *MessageInfo();
  message.Charset = "Windows-1251";
  message.FromAddress = ParamByName("E-MAIL&From")->GetAsString();
  // The inner parameter is a switch that names the outer one: USER_OF_EML true reads
  // EML_USER_NAME, false reads USER_NAME. The firm below is chosen the same way.
  message.SenderName =
      ParamByName(ParamByName("USER_OF_EML")->GetAsBoolean() ? "EML_USER_NAME" : "USER_NAME")->GetAsString();
  message.SenderFirm =
      ParamByName(ParamByName("FIRM_OF_EML")->GetAsBoolean() ? "EML_FIRM_NAME" : "FIRM_NAME")->GetAsString();
  message.ComFlags = 0;

  TEMailMessageToInfo& to = *RecipientInfo();
  to.ToAddress.clear();
  to.CopyAddress = ParamByName("E-MAIL&Copy")->GetAsString();
  to.ToExtra.clear();
  to.Subject = ParamByName("E-MAIL&Sbct")->GetAsString();
  to.Body = ParamByName("E-MAIL&Txt")->GetAsString();
}
