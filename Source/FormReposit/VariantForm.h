// The empty root of every window of the system.
#pragma once

#include "Forms.h"

class TVariantForm : public TForm {
  ZK_CLASS(TVariantForm, TForm)

 public:
  using TForm::TForm;
};
