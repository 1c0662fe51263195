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
  double percent = 0;
  if (!AgentRunByGroups() || !ReadAgentPercent(percent)) return nullptr;
  LoadAgentSelections();
  auto* m = TEXLBaseMGComReportDM::CreateEx<T>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  SetAgentOptions(m, percent);
  m->StatementOfContract = chkGenerateStatementOfContract->Checked();
  if (m->StatementOfContract) {
    // Beside the report's file; a report only shown has none.
    if (ReportSettings1->RepMode() != rmShow)
      m->StatementFileName = ChangeFileExt(GetReportFileName(Index), "") + StatementFileSuffix;
    m->StatementDate = m->AgentDate;
  }
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgentForm4Report(IEXLReportDMPtr& Interface) {
  return NewAgentStatementModule<TdmAgent4>(Interface, 30);
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgentForm5Report(IEXLReportDMPtr& Interface) {
  return NewAgentStatementModule<TdmAgent5>(Interface, 31);
}
