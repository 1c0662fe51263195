// IParamDM: the configuration-parameter module that PickerLib hands out. The
// system asks it for parameters by name ("SECTION&Key" of Settings.ini, or a
// plain name of a server value such as USER_NAME) and for the whole set.
// A module lives as long as the last reference to it.
#pragma once

#include <memory>
#include <string>

#include "uParams.h"

class IParamDM {
 public:
  virtual ~IParamDM() = default;
  // The parameter of that name, letter case ignored; an unknown name raises
  // the parameter error 2001 (uParams).
  virtual TMyParam* ParamByName(const std::string& Name) = 0;
  // Every parameter of the module; the module keeps them.
  virtual TMyParams* GetParams() = 0;
};

using IParamDMPtr = std::shared_ptr<IParamDM>;
