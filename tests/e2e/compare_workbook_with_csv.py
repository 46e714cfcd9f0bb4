"""Compares a workbook the program wrote with the CSV export of the same table.

Usage: compare_workbook_with_csv.py CSV WORKBOOK
Reads XLSX with openpyxl and XLS with xlrd, the sheets one after another with the header
row of each left out but the first. Numeric cells must equal the CSV text as a number,
text cells the text itself (its first 32,767 characters when it is longer), and an empty CSV
field an empty cell. Prints one line per
difference and nothing when the two agree. Run with /usr/bin/python3.
"""
import csv
import sys


def xlsx_rows(path):
    import openpyxl
    with open(path, "rb") as f:
        book = openpyxl.load_workbook(f, read_only=True)
        for index, sheet in enumerate(book.worksheets):
            for number, row in enumerate(sheet.iter_rows(values_only=True)):
                if number > 0 or index == 0:
                    yield list(row)


def xls_rows(path):
    import xlrd
    book = xlrd.open_workbook(path)
    for index, sheet in enumerate(book.sheets()):
        for number in range(sheet.nrows):
            if number > 0 or index == 0:
                yield [None if c.ctype == xlrd.XL_CELL_EMPTY else c.value
                       for c in sheet.row(number)]


# As many characters as a cell holds; a longer value is cut to it, its row kept.
CELL_LIMIT = 32767


def same(text, cell):
    if len(text) > CELL_LIMIT:
        return isinstance(cell, str) and cell == text[:CELL_LIMIT]
    if cell is None or cell == "":
        return text == ""
    if isinstance(cell, str):
        return cell == text
    try:
        return float(text) == float(cell)
    except ValueError:
        return False


def main():
    csv_path, book_path = sys.argv[1], sys.argv[2]
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        expected = list(csv.reader(f))
    with open(book_path, "rb") as f:
        is_xlsx = f.read(2) == b"PK"
    actual = list((xlsx_rows if is_xlsx else xls_rows)(book_path))
    if len(actual) != len(expected):
        print("%d rows in the workbook, %d in the CSV" % (len(actual), len(expected)))
    for number, (want, got) in enumerate(zip(expected, actual), start=1):
        got = got + [None] * (len(want) - len(got))
        for column, text in enumerate(want):
            if not same(text, got[column]):
                print("row %d column %d: CSV %r, workbook %r" % (number, column + 1, text,
                                                                 got[column]))
        if any(cell not in (None, "") for cell in got[len(want):]):
            print("row %d: cells past the CSV's last column" % number)


if __name__ == "__main__":
    main()
