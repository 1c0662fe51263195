# Checks that documents are valid: every XML part of each .xlsx/.docx given
# is parsed by a strict XML parser (expat: no forbidden characters, no
# character references XML forbids, UTF-8 only), and each workbook opens in
# openpyxl. Prints one line per bad file and, at the end, the number of
# files, of texts holding U+FFFD and the longest cell text.
import sys
import zipfile
import xml.dom.minidom

import openpyxl

bad = 0
replaced = 0
longest = 0
for path in sys.argv[1:]:
    try:
        with zipfile.ZipFile(path) as z:
            for name in z.namelist():
                if name.endswith('.xml') or name.endswith('.rels'):
                    data = z.read(name)
                    xml.dom.minidom.parseString(data)
                    if name == 'word/document.xml' and '\ufffd' in data.decode('utf-8'):
                        replaced += 1
        if path.endswith('.xlsx'):
            wb = openpyxl.load_workbook(path, read_only=True)
            for ws in wb.worksheets:
                for row in ws.iter_rows(values_only=True):
                    for v in row:
                        if isinstance(v, str):
                            longest = max(longest, len(v))
                            if '\ufffd' in v:
                                replaced += 1
    except Exception as e:  # noqa: BLE001 - every failure is a bad file
        bad += 1
        print('BAD', path, type(e).__name__, str(e)[:200])
print('files', len(sys.argv) - 1, 'bad', bad, 'replaced', replaced, 'longest', longest)
sys.exit(1 if bad else 0)
