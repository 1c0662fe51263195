// The language of the spreadsheet's user interface (1033 English, 1036
// French, 1049 Russian...), as the application's language settings report
// it: the codes of page headers and footers are typed in it. The workbook
// file keeps the English codes, so English is the default; tests change it.
#pragma once

inline int& XLLanguageIDUI() {
  static int id = 1033;
  return id;
}
