// The database server's date and time.
#pragma once

#include "DateTime.h"

class TOraSession;

// "SELECT SYSDATE FROM DUAL" on a temporary query of the session.
TDateTime GetServerDate(TOraSession* Session);
// "SELECT sysdate as currdate FROM dual" on the data-access default session.
TDateTime GetServerCurrDate();
