/*
 * Runs REBATEDESK_PACK routines and guards their writes with a transaction. A named call is built,
 * given its values by Set and then run by Exec; RebateDeskExec does it by position in one step.
 */
#include "uRebateDeskCalls.h"

namespace {

std::string Qualified(const std::string& Schema, const std::string& Name) {
  return (Schema.empty() ? std::string() : Schema + ".") + "REBATEDESK_PACK." + Name;
}

}  // namespace

TOraPackage* NewRebateDeskPack(TComponent* Owner) {
  auto* pack = new TOraPackage(Owner);
  pack->SetName("opRebateDesk");
  pack->SetPackageName("OWNER.REBATEDESK_PACK");
  return pack;
}

TRebateDeskCall::TRebateDeskCall(TOraSession* Session, const std::string& Schema, const std::string& Routine)
    : FProc(std::make_unique<TOraStoredProc>(nullptr)) {
  FProc->SetSession(Session);
  FProc->SetStoredProcName(Qualified(Schema, Routine));
  // Has to come before Set, which looks parameters up by name.
  FProc->PrepareSQL();
}

TRebateDeskCall::~TRebateDeskCall() = default;

void TRebateDeskCall::Set(const std::string& Name, const Variant& Value) { FProc->ParamByName(Name)->SetValue(Value); }

Variant TRebateDeskCall::Exec(const std::string& Output) {
  FProc->ExecProc();
  return Output.empty() ? Variant::Null() : FProc->ParamByName(Output)->Value();
}

Variant RebateDeskExec(TOraSession* Session, const std::string& Schema, const std::string& Routine,
                       const std::vector<Variant>& Args) {
  TOraPackage pack(nullptr);
  pack.SetSession(Session);
  pack.SetPackageName((Schema.empty() ? std::string() : Schema + ".") + "REBATEDESK_PACK");
  return pack.ExecProc(Routine, Args);
}

TCommitScope::TCommitScope(TOraSession* Session) : FSession(Session) {
  // A transaction already open is joined, so Commit or the rollback also covers writes made before
  // this scope.
  if (FSession && !FSession->InTransaction()) FSession->StartTransaction();
}

TCommitScope::~TCommitScope() {
  if (!FDone && FSession) FSession->Rollback();
}

void TCommitScope::Commit() {
  FSession->Commit();
  // Set only after the commit returns, so a commit that throws is still rolled back by the
  // destructor.
  FDone = true;
}
