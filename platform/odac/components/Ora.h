// The data-access components in one include.
#pragma once

#include "OraDataSet.h"
#include "OraPackage.h"
#include "OraParams.h"
#include "OraSQL.h"
#include "OraSession.h"
#include "OraStoredProc.h"
