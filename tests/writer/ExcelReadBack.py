"""Reads workbooks back with readers the project did not write (openpyxl, xlrd, olefile).

Run with /usr/bin/python3. Commands:
  dump FILE                  every sheet: "sheet NAME", then "A1 s "text"" / "B2 n 7.0" lines
  xlsx-formatted FILE        writes an XLSX with a sheet "Data" and a formatted sheet "Formatted"
  xlsx-fidelity FILE         what the sheet "Formatted" holds: formulas, formats, merges, widths
  xls-fidelity FILE          the same for the sheet "Keep" of an XLS file, through xlrd
  xls-cells FILE SHEET       the cell records of a sheet: "A2 RK float 7.0", "B2 LABELSST 0"
  xls-records FILE SHEET     digest of a sheet's records, the INDEX record left out
  xls-streams FILE           names, sizes and digests of the compound file's streams
  workbook-type FILE         content type of an XLSX package's workbook part
  lengths FILE               per sheet: its name, the text length of each row's last cell
"""
import hashlib
import json
import struct
import sys


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def cell_line(col, row, kind, value):
    text = json.dumps(value, ensure_ascii=False) if kind == "s" else repr(float(value))
    return "%s%d %s %s" % (column_name(col), row + 1, kind, text)


def dump_xlsx(path):
    import openpyxl
    with open(path, "rb") as f:  # a file object: openpyxl judges a path by its extension
        book = openpyxl.load_workbook(f)
    for sheet in book.worksheets:
        print("sheet " + sheet.title)
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                kind = "s" if isinstance(cell.value, str) else "n"
                print(cell_line(cell.column - 1, cell.row - 1, kind, cell.value))


def dump_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        print("sheet " + sheet.name)
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                kind = "s" if cell.ctype == xlrd.XL_CELL_TEXT else "n"
                print(cell_line(c, r, kind, cell.value))


def lengths(path):
    """Per sheet its name, then the length of the text of each row's last column."""
    if is_xlsx(path):
        import openpyxl
        with open(path, "rb") as f:
            book = openpyxl.load_workbook(f)
        sheets = [(s.title, [str(r[-1].value or "") for r in s.iter_rows()]) for s in book.worksheets]
    else:
        import xlrd
        book = xlrd.open_workbook(path)
        sheets = [(s.name, [str(s.cell(r, s.ncols - 1).value) for r in range(s.nrows)])
                  for s in book.sheets()]
    for name, texts in sheets:
        print(" ".join([name] + [str(len(t)) for t in texts]))


def is_xlsx(path):
    with open(path, "rb") as f:
        return f.read(4) == b"PK\x03\x04"


def xlsx_formatted(path):
    import openpyxl
    from openpyxl.styles import Font
    from openpyxl.workbook.defined_name import DefinedName
    book = openpyxl.Workbook()
    data = book.active
    data.title = "Data"
    data.append(["Old", "Rows"])
    data.append([1, "gone"])
    sheet = book.create_sheet("Formatted")
    sheet["A1"] = "Total"
    sheet["A1"].font = Font(bold=True)
    sheet["B1"] = "=SUM(B2:B3)"
    sheet["B2"] = 1.5
    sheet["B2"].number_format = "0.00%"
    sheet["B3"] = 2
    sheet["C2"] = "=Data!A2*2"
    sheet.merge_cells("A5:C5")
    sheet["A5"] = "merged"
    sheet.column_dimensions["A"].width = 25
    sheet.print_area = "A1:C5"
    book.active = 1
    book.save(path)


def xlsx_fidelity(path):
    import openpyxl
    with open(path, "rb") as f:
        book = openpyxl.load_workbook(f)
    print("sheets " + ",".join(book.sheetnames))
    sheet = book["Formatted"]
    print("B1 " + str(sheet["B1"].value))
    print("C2 " + str(sheet["C2"].value))
    print("A1 bold " + str(sheet["A1"].font.b))
    print("B2 format " + sheet["B2"].number_format)
    print("merged " + ",".join(str(r) for r in sheet.merged_cells.ranges))
    print("width A " + str(sheet.column_dimensions["A"].width))
    print("print area " + str(sheet.print_area))
    print("active " + book.active.title)


def xls_fidelity(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    print("sheets " + ",".join(book.sheet_names()))
    sheet = book.sheet_by_name("Keep")
    print("A1 " + str(sheet.cell_value(0, 0)))
    print("B1 formula result " + repr(sheet.cell_value(0, 1)))
    xf = book.xf_list[sheet.cell_xf_index(1, 0)]
    print("A2 format " + book.format_map[xf.format_key].format_str)
    print("A2 weight " + str(book.font_list[xf.font_index].weight))
    print("merged " + ",".join("%d:%d:%d:%d" % m for m in sheet.merged_cells))
    print("width A " + str(sheet.colinfo_map[0].width))
    for name in book.name_obj_list:
        area = name.area2d()
        print("name %s scope %d sheet %s" % (name.name, name.scope, area[0].name))


def workbook_stream(path):
    import olefile
    ole = olefile.OleFileIO(path)
    name = "Workbook" if ole.exists("Workbook") else "Book"
    data = ole.openstream(name).read()
    ole.close()
    return data


def records(data, start):
    pos = start
    while pos + 4 <= len(data):
        kind, length = struct.unpack_from("<HH", data, pos)
        yield pos, kind, data[pos + 4:pos + 4 + length]
        pos += 4 + length


def sheet_offset(data, name):
    for _, kind, body in records(data, 0):
        if kind == 0x0085:
            length, flags = body[6], body[7]
            raw = body[8:8 + length * (2 if flags & 1 else 1)]
            sheet = raw.decode("utf-16-le" if flags & 1 else "latin-1")
            if sheet == name:
                return struct.unpack_from("<I", body, 0)[0]
        if kind == 0x000A:
            break
    raise SystemExit("no sheet " + name)


def sheet_records(data, name, positions=False):
    depth = 0
    for pos, kind, body in records(data, sheet_offset(data, name)):
        if kind == 0x0809:
            depth += 1
        yield (pos, kind, body) if positions else (kind, body)
        if kind == 0x000A:
            depth -= 1
            if depth == 0:
                return


def rk_value(rk):
    if rk & 2:
        value = float(struct.unpack("<i", struct.pack("<I", rk))[0] >> 2)
    else:
        value = struct.unpack("<d", struct.pack("<Q", (rk & 0xFFFFFFFC) << 32))[0]
    return value / 100 if rk & 1 else value


def rk_form(rk):
    return ("int" if rk & 2 else "float") + ("x100" if rk & 1 else "")


def xls_cells(path, name):
    for kind, body in sheet_records(workbook_stream(path), name):
        if kind == 0x027E:
            row, col, _, rk = struct.unpack_from("<HHHI", body)
            print("%s%d RK %s %r" % (column_name(col), row + 1, rk_form(rk), rk_value(rk)))
        elif kind == 0x00BD:
            row, first = struct.unpack_from("<HH", body)
            count = (len(body) - 6) // 6
            for i in range(count):
                rk = struct.unpack_from("<I", body, 4 + 6 * i + 2)[0]
                print("%s%d MULRK %s %r" % (column_name(first + i), row + 1, rk_form(rk),
                                            rk_value(rk)))
        elif kind == 0x0203:
            row, col, _, value = struct.unpack_from("<HHHd", body)
            print("%s%d NUMBER %r" % (column_name(col), row + 1, value))
        elif kind == 0x00FD:
            row, col, _, index = struct.unpack_from("<HHHI", body)
            print("%s%d LABELSST %d" % (column_name(col), row + 1, index))


def xls_records(path, name):
    """A digest of the sheet's records and whether its INDEX points where it should."""
    digest = hashlib.sha256()
    count = 0
    index = None
    kinds = {}
    dbcells = []
    for pos, kind, body in sheet_records(workbook_stream(path), name, True):
        kinds[pos] = kind
        if kind == 0x00D7:
            dbcells.append(pos)
        if kind == 0x020B:  # INDEX holds stream positions, which move with the sheet
            index = body
            continue
        digest.update(struct.pack("<HH", kind, len(body)) + body)
        count += 1
    state = "no index"
    if index is not None:
        column_width = struct.unpack_from("<I", index, 12)[0]
        blocks = [struct.unpack_from("<I", index, 16 + 4 * i)[0]
                  for i in range((len(index) - 16) // 4)]
        good = kinds.get(column_width) == 0x0055 and blocks == dbcells
        state = "index ok" if good else "index bad"
    print("%d %s %s" % (count, digest.hexdigest(), state))


def xls_streams(path):
    import olefile
    ole = olefile.OleFileIO(path)
    for entry in sorted(ole.listdir()):
        name = "/".join(entry)
        if name == "Workbook":
            print(name)
            continue
        data = ole.openstream(entry).read()
        print("%s %d %s" % (name.encode("unicode_escape").decode(), len(data),
                            hashlib.sha256(data).hexdigest()[:16]))
    print("root " + ole.root.clsid)
    ole.close()


def workbook_type(path):
    import re
    import zipfile
    with zipfile.ZipFile(path) as package:
        types = package.read("[Content_Types].xml").decode()
    print(re.search(r'PartName="/xl/workbook.xml" ContentType="([^"]*)"', types).group(1))


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "dump":
        (dump_xlsx if is_xlsx(path) else dump_xls)(path)
    elif command == "lengths":
        lengths(path)
    elif command == "xlsx-formatted":
        xlsx_formatted(path)
    elif command == "xlsx-fidelity":
        xlsx_fidelity(path)
    elif command == "xls-fidelity":
        xls_fidelity(path)
    elif command == "xls-cells":
        xls_cells(path, sys.argv[3])
    elif command == "xls-records":
        xls_records(path, sys.argv[3])
    elif command == "workbook-type":
        workbook_type(path)
    elif command == "xls-streams":
        xls_streams(path)
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
