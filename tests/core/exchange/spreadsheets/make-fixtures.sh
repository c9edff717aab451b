#!/usr/bin/env bash
# Makes the spreadsheet fixtures of the import tests with LibreOffice Calc, an independent
# program: run once by hand (it needs soffice and a built tq520); the files are kept.
#   devices.csv                  the example project's device table as tq520 exports it
#   devices-calc-default.xlsx    that CSV opened by Calc with its default CSV settings
#   devices-calc-default.ods     (UTF-8, comma) and saved: the zero Join EUIs become numbers
#   devices-calc-text.xlsx       the same with every column formatted as text
#   devices-calc-resaved.xlsx    tq520's own .xlsx export of the table, opened and saved by Calc
#   devices-calc-digits.xlsx     devices.csv with a Device EUI of sixteen decimal digits
#                                (7012345678901234), opened and saved by Calc as the first
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tq520="${1:-$here/../../../../build/bin/tq520}"
example="$here/../../../../examples/Demo_Plant"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tq520" export "$example" --table devices -o devices.csv >/dev/null
"$tq520" export "$example" --table devices -o export.xlsx >/dev/null
utf8_comma="CSV:44,34,76,1"
text_columns="$(seq -s/ 1 13 | sed 's|\([0-9]*\)|\1/2|g')"
soffice --headless --infilter="$utf8_comma" --convert-to xlsx --outdir default devices.csv >/dev/null
soffice --headless --infilter="$utf8_comma" --convert-to ods --outdir default devices.csv >/dev/null
soffice --headless --infilter="$utf8_comma,$text_columns" --convert-to xlsx --outdir text devices.csv >/dev/null
soffice --headless --convert-to xlsx --outdir resaved export.xlsx >/dev/null
sed 's/70B3D57ED0041A01/7012345678901234/' devices.csv > digits.csv
soffice --headless --infilter="$utf8_comma" --convert-to xlsx --outdir digits digits.csv >/dev/null
cp devices.csv "$here/devices.csv"
cp default/devices.xlsx "$here/devices-calc-default.xlsx"
cp default/devices.ods "$here/devices-calc-default.ods"
cp text/devices.xlsx "$here/devices-calc-text.xlsx"
cp resaved/export.xlsx "$here/devices-calc-resaved.xlsx"
cp digits/digits.xlsx "$here/devices-calc-digits.xlsx"
