#!/usr/bin/env python3
"""Writes a valid one-page PDF of about SIZE megabytes: an uncompressed image of random pixels,
so that nothing on the way can shrink it. Usage: make_pdf.py OUT SIZE_MB"""
import os
import sys

out, megabytes = sys.argv[1], int(sys.argv[2])
side = int((megabytes * 1024 * 1024 / 3) ** 0.5)
pixels = os.urandom(side * side * 3)
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 4 0 R >> >> "
    b"/Contents 5 0 R >>",
    b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
    b"/Length %d >>\nstream\n" % (side, side, len(pixels)) + pixels + b"\nendstream",
]
content = b"q 595 0 0 842 0 0 cm /Im0 Do Q"
objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")

with open(out, "wb") as pdf:
    pdf.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(pdf.tell())
        pdf.write(b"%d 0 obj\n" % number + body + b"\nendobj\n")
    xref = pdf.tell()
    pdf.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    for offset in offsets:
        pdf.write(b"%010d 00000 n \n" % offset)
    pdf.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))
