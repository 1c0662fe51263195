// TRepPosFrm_2: the agent report forms 4 and 5 (reports 30 and 31): the
// statement-of-contract option of the agent page and their modules.
#include "LangPack.h"
#include "SysUtils.h"
#include "uAgent4.h"
#include "uAgent5.h"
#include "uComFunctions.h"
#include "uRepPosFrm_2.h"

void TRepPosFrm_2::CreateAgentStatementControls() {
  auto* page = static_cast<TWinControl*>(FindComponent("gbParam29"));
  pnlAgentRep5Params = new TPanel(this);
  pnlAgentRep5Params->SetName("pnlAgentRep5Params");
  pnlAgentRep5Params->SetParent(page);
  pnlAgentRep5Params->SetVisible(false);
  chkGenerateStatementOfContract = new TCheckBox(this);
  chkGenerateStatementOfContract->SetName("chkGenerateStatementOfContract");
  chkGenerateStatementOfContract->SetParent(pnlAgentRep5Params);
  chkGenerateStatementOfContract->SetCaption("Сформировать \"акт по договору\" на группу ТО");
}

// The agent set of the options, common to forms 2, 4 and 5; nullptr (with
// the message shown) when the run is not by outlet groups or the percent is
// no number from 0 to 100.
template <class T>
T* TRepPosFrm_2::NewAgentStatementModule(IEXLReportDMPtr& Interface, int Index) {
  TRepPosFrm_2* Form = this;
  if (Form->MasterKind != 1) {
    ShowMessageKind(CaseMessageTxt("Отчет агента строится по группам ТО", "The agent report is built by outlet groups"),
                    mkError);
    return nullptr;
  }
  TFormatSettings point;
  point.DecimalSeparator = ".";
  std::string text = Form->nedEditPercent->Text();
  for (char& c : text)
    if (c == ',') c = '.';
  double percent = 0;
  if (!TryStrToFloat(text, percent, point) || percent < 0 || percent > 100) {
    ShowMessageKind(CaseMessageTxt("Процент агента должен быть числом от 0 до 100",
                                   "The agent percent must be a number from 0 to 100"),
                    mkError);
    return nullptr;
  }
  Form->LoadAgentSelections();
  auto* m = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->DS_TempReport);
  Interface = m->GetInterface();
  m->SetFirmParams(Form->FirmParams);
  const TDateTime day(double(int64_t(Form->dtpAgentDate->DateTime().Value)));
  m->AgentDate = day;
  m->EmitentGroup = Form->AgentEmitentGroupID;
  m->PerGroup = Form->chkSingleGroup_1->Checked() || Form->DS_TempReport->RecordCount() == 1;
  m->AgentPercent = percent;
  m->IncludeOtherClients = Form->chkIncludeOtherClient->Checked();
  m->UsePosPrice = Form->chkUsePosPrice1->Checked();
  m->UniqueNames = Form->ReportSettings1->IsNewFileName;
  m->StatementOfContract = Form->chkGenerateStatementOfContract->Checked();
  if (m->StatementOfContract) {
    // Beside the report's file; a report only shown has none.
    if (Form->ReportSettings1->RepMode() != rmShow)
      m->StatementFileName = ChangeFileExt(Form->GetReportFileName(Index), "") + StatementFileSuffix;
    m->StatementDate = day;
  }
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgentForm4Report(IEXLReportDMPtr& Interface) {
  return NewAgentStatementModule<TdmAgent4>(Interface, 30);
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgentForm5Report(IEXLReportDMPtr& Interface) {
  return NewAgentStatementModule<TdmAgent5>(Interface, 31);
}
