/*
 * Lists the firm's parameters, each declared through ModuleParam, and hands them out as a view of
 * a constant table that lasts for the whole run, so nothing is copied.
 */
#include "uBase_ParamsDMOfKalvorProject.h"

namespace {

using ParamDeclare::ModuleParam;

constexpr TParamDeclare kFirmParams[] = {
    ModuleParam("FIRM_ID", ptFloat, true),
    ModuleParam("FIRM_NAME", ptString, true),
    ModuleParam("FIRM_INN", ptString, true),
    ModuleParam("FIRM_OKPO", ptString, true),
    ModuleParam("FIRM_KPP", ptString, true),
    ModuleParam("FIRM_ADDRESS", ptString, true),
    ModuleParam("CURRENCY_MEASURE", ptString, true),
    ModuleParam("CURRENCY_NAME", ptString, true),
};

}  // namespace

std::span<const TParamDeclare> GetKalvorProjectParamDeclares() { return kFirmParams; }
