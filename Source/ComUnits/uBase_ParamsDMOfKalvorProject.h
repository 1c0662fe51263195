// The firm block of the configuration-parameter declarations: the firm's
// data, kept by the parameter module.
#pragma once

#include <span>

#include "uBase_ParamsDMOfProject.h"

std::span<const TParamDeclare> GetKalvorProjectParamDeclares();
