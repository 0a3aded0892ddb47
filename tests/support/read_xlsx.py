#!/usr/bin/python3
"""Reads a workbook the program wrote, independently of the program's writer.

Prints JSON: {"sheets": [names], "rows": [[[type, value] or null, ...], ...]}
for the first sheet, where type is openpyxl's cell data type ("s" text,
"n" number, "f" formula, ...) and a cell without a value is null.
"""
import json
import sys

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            cells.append(None if cell.value is None else [cell.data_type, cell.value])
        while cells and cells[-1] is None:
            cells.pop()
        rows.append(cells)
    json.dump({"sheets": book.sheetnames, "rows": rows}, sys.stdout, ensure_ascii=False, default=str)


if __name__ == "__main__":
    main(sys.argv[1])
