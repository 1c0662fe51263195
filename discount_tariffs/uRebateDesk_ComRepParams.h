// The report parameters of RebateDesk's tariff reports window: one
// declaration per parameter, filled into the window's parameter collection.
#pragma once

#include "uParams.h"

struct TRepParamDeclare {
  const char* Name;
  TMyParamType DataType;
};

// CLNTOfDTar: the clients taken into account (0 all, 1 all clients of the
// tariff, 2 its active clients).
inline constexpr TRepParamDeclare RebateDeskRepParams[] = {{"CLNTOfDTar", ptInteger}};

// Clears the collection and adds one parameter per declaration.
inline void FillRebateDeskRepParams(TMyParams& Params) {
  Params.Clear();
  for (const TRepParamDeclare& declare : RebateDeskRepParams) Params.AddParam(declare.DataType, declare.Name);
}
