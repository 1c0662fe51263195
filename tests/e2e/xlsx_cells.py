# Prints every non-empty cell of every sheet of the workbooks given, as
# openpyxl reads them: "file<TAB>sheet<TAB>row<TAB>column<TAB>value" (numbers
# with repr, dates in ISO form, line breaks as "\n").
import sys

import openpyxl

for path in sys.argv[1:]:
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                value = cell.value
                if value is None or value == "":
                    continue
                if isinstance(value, (int, float)):
                    text = repr(float(value))
                elif hasattr(value, "isoformat"):
                    text = value.isoformat()
                else:
                    text = str(value).replace("\n", "\\n")
                print(f"{path}\t{sheet.title}\t{cell.row}\t{cell.column}\t{text}")
