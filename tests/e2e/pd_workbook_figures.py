# Figures of one workbook as openpyxl reads it, one a line:
#   total <numbers of the first row holding "Итого по отчету">
#   sum <column letter> <sum of the column's numbers below the headings (row 8 on)>
#   breaks <number of row breaks>
#   hidden <letters of the columns of width 0>
#   text <every text and whole number of the sheet, one a line>
#   long <every number cell of 16 digits or more: a spreadsheet keeps 15>
#   movement <kind> <the row's last number> for every row of an operation
#     (Пополнение, Обслуживание, Возврат, Списание)
#   legend <1 when the sheet carries the signs' legend "+" income, "-" write-off>
import sys

import openpyxl
from openpyxl.utils import get_column_letter

sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in sheet.iter_rows(values_only=True):
    if any(isinstance(v, str) and "Итого по отчету" in v for v in row):
        print("total", " ".join("%.4f" % v for v in row if isinstance(v, (int, float))))
        break
sums = {}
for row in sheet.iter_rows(min_row=8):
    for cell in row:
        if isinstance(cell.value, (int, float)) and not isinstance(cell.value, bool):
            letter = get_column_letter(cell.column)
            sums[letter] = sums.get(letter, 0.0) + cell.value
for letter, total in sorted(sums.items()):
    print("sum", letter, "%.4f" % total)
print("breaks", len(sheet.row_breaks.brk))
# A dimension may stand for a range of columns of one width (min..max).
hidden = [get_column_letter(c) for k, d in sheet.column_dimensions.items()
          if d.hidden or (d.width is not None and d.width == 0)
          for c in range(d.min or 1, (d.max or d.min or 1) + 1)]
print("hidden", " ".join(sorted(hidden)))
for row in sheet.iter_rows(values_only=True):
    for v in row:
        if isinstance(v, str) and v.strip():
            print("text", v.replace("\n", " "))
        elif isinstance(v, int) and not isinstance(v, bool):
            print("text", v)
for row in sheet.iter_rows(values_only=True):
    for v in row:
        if isinstance(v, (int, float)) and not isinstance(v, bool) and abs(v) >= 1e15:
            print("long", repr(v))
print("legend", int(any(isinstance(v, str) and '"+" - поступление, "-" - списание' in v
                        for row in sheet.iter_rows(values_only=True) for v in row)))
KINDS = ("Пополнение", "Обслуживание", "Возврат", "Списание")
for row in sheet.iter_rows(values_only=True):
    kind = next((k for v in row if isinstance(v, str) for k in KINDS if v.startswith(k)), None)
    numbers = [v for v in row if isinstance(v, (int, float)) and not isinstance(v, bool)]
    if kind and numbers:
        print("movement", kind, "%.4f" % numbers[-1])
