#!/usr/bin/env python3
"""Writes the inputs of the PDF benchmarks: a 1 MB German text and a 10,000-row journal CSV
in the client's own CSV form (amount, description, time; CR LF between rows)."""
import random
import sys

out = sys.argv[1]
random.seed(5)
words = ("der die das und über für Straße Größe Mädchen Bücher schön grün Käse Brötchen Übung Ärger "
         "Öffnung hören müssen können wählen gemäß Druckerei Kopie Seite Papier Auftrag Rechnung "
         "Guthaben Konto Drucker Farbe schwarz weiß zweiseitig heute morgen gestern Woche Jahr Stadt "
         "Universität Bibliothek Prüfung Vorlesung Übungsblatt").split()

lines, size = [], 0
while size < 1_000_000:
    line = " ".join(random.choice(words) for _ in range(random.choice([0, 3, 8, 15, 40, 60, 120])))
    if line:
        line = line[0].upper() + line[1:] + "."
    lines.append(line)
    size += len(line.encode()) + 1
with open(f"{out}/german.txt", "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")


def field(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


rows = []
for i in range(10_000):
    cents = random.choice([-5, -10, -50, -120, 500, 1000, 2000]) * random.randint(1, 9)
    amount = ("-" if cents < 0 else "") + f"{abs(cents) // 100}.{abs(cents) % 100:02d}"
    description = random.choice(["Druck", "Kopie", "Scan", "Aufladung", "Druck, farbig", 'Gutschein "Start"'])
    description += f" {random.randint(1, 999)} Seiten" if "Druck" in description else ""
    stamp = f"2024-{1 + i % 12:02d}-{1 + i % 28:02d} {i % 24:02d}:{i % 60:02d}:{(7 * i) % 60:02d}"
    rows.append(",".join(field(x) for x in (amount, description, stamp)))
with open(f"{out}/journal.csv", "w", encoding="utf-8", newline="") as f:
    f.write("\r\n".join(rows))
