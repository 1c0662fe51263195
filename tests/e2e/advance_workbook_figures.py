# Figures of AdvanceDesk's workbooks for the end-to-end tests, one a line:
#   register TOTAL HIDDEN_H     the register's report total and whether column H is hidden
#   tax S5A S5B S4              the "Всего к оплате" row of a tax invoice or waybill
#   line QTY PRICE COST         each goods line of a tax invoice or waybill:
#                               quantity, price and cost without tax
#   words TEXT                  the invoice document's amount in words
import sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1], data_only=True)
for ws in book.worksheets:
    if ws.title == 'payable_register':
        total = None
        for row in ws.iter_rows():
            if row[0].value == 'Итого':
                total = ws.cell(row=row[0].row, column=5).value
        dim = ws.column_dimensions['H']
        hidden = 1 if (dim.hidden or (dim.width is not None and dim.width == 0)) else 0
        print('register', total, hidden)
    elif ws.title in ('Счет-фактура', 'Накладная'):
        lines = False
        for row in ws.iter_rows():
            if row[0].value == '№':
                lines = True
            elif lines and isinstance(row[0].value, (int, float)):
                print('line', row[3].value, row[4].value, row[5].value)
            elif lines:
                lines = False
            if row[1].value == 'Всего к оплате':
                r = row[1].row
                print('tax', ws.cell(row=r, column=6).value, ws.cell(row=r, column=8).value,
                      ws.cell(row=r, column=9).value)
    else:
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, str) and c.value.startswith('Всего к оплате: '):
                    print('words', c.value[len('Всего к оплате: '):])
