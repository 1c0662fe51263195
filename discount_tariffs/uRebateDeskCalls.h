// Helpers of RebateDesk's writes: calls of REBATEDESK_PACK by parameter
// name or by position, the commit-or-rollback scope every action writes
// in, and the holder that frees a modal dialog on every way out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Ora.h"
#include "Variant.h"

// The package component "OWNER.REBATEDESK_PACK" of a window (bound with it).
TOraPackage* NewRebateDeskPack(TComponent* Owner);

// One call of a routine of REBATEDESK_PACK with named parameters.
class TRebateDeskCall {
 public:
  TRebateDeskCall(TOraSession* Session, const std::string& Schema, const std::string& Routine);
  ~TRebateDeskCall();
  TRebateDeskCall(const TRebateDeskCall&) = delete;
  TRebateDeskCall& operator=(const TRebateDeskCall&) = delete;
  void Set(const std::string& Name, const Variant& Value);
  // Runs the routine; the value of the output parameter named (Null for none).
  Variant Exec(const std::string& Output = {});
  TOraStoredProc* Proc() const { return FProc.get(); }

 private:
  std::unique_ptr<TOraStoredProc> FProc;
};

// A positional call of a REBATEDESK_PACK routine: a function's result, else Null.
Variant RebateDeskExec(TOraSession* Session, const std::string& Schema, const std::string& Routine,
                       const std::vector<Variant>& Args = {});

// An action's writes in one transaction (started here unless the session
// is in one already): committed by Commit, rolled back when the scope is
// left without it (an exception).
class TCommitScope {
 public:
  explicit TCommitScope(TOraSession* Session);
  ~TCommitScope();
  TCommitScope(const TCommitScope&) = delete;
  TCommitScope& operator=(const TCommitScope&) = delete;
  void Commit();

 private:
  TOraSession* FSession;
  bool FDone = false;
};

// Frees the form when the scope ends.
template <class T>
class TFormHolder {
 public:
  explicit TFormHolder(T* Form) : FForm(Form) {}
  ~TFormHolder() { FForm->Free(); }
  TFormHolder(const TFormHolder&) = delete;
  TFormHolder& operator=(const TFormHolder&) = delete;
  T* operator->() const { return FForm; }
  T& operator*() const { return *FForm; }
  T* get() const { return FForm; }

 private:
  T* FForm;
};
