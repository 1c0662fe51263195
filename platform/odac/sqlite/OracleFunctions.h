// The Oracle functions the system's SQL calls, registered with a SQLite
// connection. Dates are REAL values of days since 1899-12-30 (TDateTime), so
// date arithmetic (d + 1, d2 - d1) works as in Oracle. An error inside a
// function reports "ORA-nnnnn: text", which the driver turns into the error
// number.
//
//   NVL NVL2 DECODE GREATEST LEAST SIGN          (an empty text counts as NULL)
//   TRUNC ROUND          numbers, and dates with a format ('DD', 'MM', 'YYYY',
//                        'Q', 'IW', 'HH24', 'MI')
//   TO_CHAR              dates ('DD.MM.YYYY HH24:MI:SS', 'MON', 'MONTH', 'DY',
//                        'Q', FM, "text") and numbers ('FM999G990D00', '0000')
//   TO_DATE TO_NUMBER ADD_MONTHS LAST_DAY MONTHS_BETWEEN SYSDATE
//   INSTR SUBSTR LPAD RPAD UPPER LOWER   in characters of UTF-8 text
//   ROWIDTOCHAR          the 18-character text key of a row id
#pragma once

struct sqlite3;

void RegisterOracleFunctions(sqlite3* db);
