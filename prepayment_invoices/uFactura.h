// The seller's requisites for tax invoices and waybills: the operating
// centre's issuer firm, its shipping firm and the country settings of the
// section FACT_SETTINGS, gathered into the record the tax-document library
// receives.
#pragma once

#include <string>

#include "FactInterface.h"

class TOraSession;

// Fills the record from the issuer row; False (the record as it was) when
// the centre has no issuer row.
bool InfEmitentProc(TOraSession* Session, const std::string& Schema, sFirmParams& Params);

// The checked wrappers of the library's exports: a version above the
// expected one only warns.
bool GetFacturaInterfaceChecked(std::shared_ptr<IFactura>& Interface);
bool GetNakladnInterfaceChecked(std::shared_ptr<INakladn>& Interface);
