# Prints every non-empty cell of every sheet of the workbooks given, as
# openpyxl reads them: "file<TAB>sheet<TAB>row<TAB>column<TAB>value" (numbers
# with repr, dates in ISO form, line breaks as "\n").
# A number cell whose stored value has more than 15 significant digits (the
# binary noise of 43356.240000000005, or a 16-digit identifier a spreadsheet
# program cuts) is named on stderr and makes the exit status 3.
import sys

import openpyxl


def significant_digits(number):
    mantissa = repr(abs(float(number))).lower().split("e")[0]
    return len(mantissa.replace(".", "").lstrip("0").rstrip("0"))


noisy = []
for path in sys.argv[1:]:
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                value = cell.value
                if value is None or value == "":
                    continue
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    text = repr(float(value))
                    if significant_digits(value) > 15:
                        noisy.append(f"{path} {sheet.title}!{cell.coordinate} {value!r}")
                elif isinstance(value, bool):
                    text = repr(float(value))
                elif hasattr(value, "isoformat"):
                    text = value.isoformat()
                else:
                    text = str(value).replace("\n", "\\n")
                print(f"{path}\t{sheet.title}\t{cell.row}\t{cell.column}\t{text}")

if noisy:
    print("number cells with more than 15 significant digits:", file=sys.stderr)
    for line in noisy:
        print(line, file=sys.stderr)
    sys.exit(3)
