#!/usr/bin/env bash
# Whole-process benchmarks of quirevo_pdf against common tools; figures go to docs/benchmarks.md.
# Usage: benchmarks/pdf/run.sh [BUILD_DIR]   (default: build/, which must hold bin/quirevo_pdf)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${QUIREVO_BUILD_DIR:-$root/build}}"
pdf="$build/bin/quirevo_pdf"
[ -x "$pdf" ] || { echo "run.sh: $pdf not built (scripts/build quirevo_pdf)" >&2; exit 1; }
for tool in hyperfine img2pdf enscript ps2pdf convert python3; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool missing (scripts/setup)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# 12-megapixel photo-like JPEG (smooth noise), 1 MB German text, 10,000-row journal.
convert -size 4000x3000 -seed 7 plasma:fractal -blur 0x1 -quality 90 photo.jpg
python3 "$root/benchmarks/pdf/make_inputs.py" "$work"
# enscript reads Latin-1 only.
iconv -f UTF-8 -t LATIN1 german.txt > german.latin1.txt

runs=(--warmup 2 --min-runs 10 --style basic)
hyperfine "${runs[@]}" --export-markdown image.md \
    -n "quirevo_pdf image" "$pdf image photo.jpg quirevo.pdf" \
    -n "img2pdf" "img2pdf photo.jpg -o img2pdf.pdf"
hyperfine "${runs[@]}" --export-markdown text.md \
    -n "quirevo_pdf text" "$pdf text german.txt quirevo_text.pdf" \
    -n "enscript | ps2pdf" "enscript -q -X latin1 -o - german.latin1.txt | ps2pdf - enscript.pdf"
hyperfine "${runs[@]}" --export-markdown csv.md \
    -n "quirevo_pdf csv" "$pdf csv journal.csv quirevo_csv.pdf --title Journal --titles 'Betrag in Euro,Beschreibung,Zeit'"

echo
cat image.md text.md csv.md
echo
printf 'photo.jpg %s bytes, quirevo.pdf %s bytes, img2pdf.pdf %s bytes\n' \
    "$(stat -c %s photo.jpg)" "$(stat -c %s quirevo.pdf)" "$(stat -c %s img2pdf.pdf)"
printf 'german.txt %s bytes -> %s pages (quirevo), %s pages (enscript)\n' "$(stat -c %s german.txt)" \
    "$(pdfinfo quirevo_text.pdf | awk '/^Pages/{print $2}')" "$(pdfinfo enscript.pdf | awk '/^Pages/{print $2}')"
printf 'journal.csv %s bytes -> %s pages\n' "$(stat -c %s journal.csv)" \
    "$(pdfinfo quirevo_csv.pdf | awk '/^Pages/{print $2}')"
