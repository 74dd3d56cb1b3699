<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>AlertDialog</name>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AppTranslator</name>
    <message>
        <source>de</source>
        <comment>language code of the translation</comment>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>ClientTypeIcon</name>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
</context>
<context>
    <name>DbusNotifier</name>
    <message>
        <source>Okay</source>
        <translation>Okay</translation>
    </message>
</context>
<context>
    <name>JobActions</name>
    <message>
        <source>Duplizieren</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Nicht behalten</source>
        <translation>Don&apos;t keep</translation>
    </message>
    <message>
        <source>Behalten</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>JobDeletion</name>
    <message>
        <source>Wirklich löschen?</source>
        <translation>Really delete?</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>JobPdfSharing</name>
    <message>
        <source>Fehler beim Download der PDF</source>
        <translation>Error downloading the PDF</translation>
    </message>
    <message>
        <source>PDF unter &quot;%1&quot; gespeichert</source>
        <translation>PDF saved in &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Quirevo Download</source>
        <translation>Quirevo Download</translation>
    </message>
    <message>
        <source>Lade PDF...</source>
        <translation>Loading PDF...</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Teilen</source>
        <translation>Share</translation>
    </message>
</context>
<context>
    <name>JobTexts</name>
    <message>
        <source>Ohne Titel</source>
        <translation>Untitled</translation>
    </message>
    <message numerus="yes">
        <source>%n Jobs ausgewählt</source>
        <translation>
            <numerusform>%n job selected</numerusform>
            <numerusform>%n jobs selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Job ausgewählt</source>
        <translation>
            <numerusform>%n job selected</numerusform>
            <numerusform>%n jobs selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Seite</source>
        <translation>
            <numerusform>%n page</numerusform>
            <numerusform>%n pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Seiten</source>
        <translation>
            <numerusform>%n page</numerusform>
            <numerusform>%n pages</numerusform>
        </translation>
    </message>
    <message>
        <source>Behalten</source>
        <translation>Kept</translation>
    </message>
    <message>
        <source>Farbe</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>A3</source>
        <translation>A3</translation>
    </message>
    <message>
        <source>ausgewählt</source>
        <translation>selected</translation>
    </message>
</context>
<context>
    <name>NupOrder</name>
    <message>
        <source>Rechts dann Runter</source>
        <translation>Right then down</translation>
    </message>
    <message>
        <source>Runter dann Rechts</source>
        <translation>Down then right</translation>
    </message>
    <message>
        <source>Links dann Runter</source>
        <translation>Left then down</translation>
    </message>
    <message>
        <source>Runter dann Links</source>
        <translation>Down then left</translation>
    </message>
    <message>
        <source>Durcheinander?</source>
        <translation>Mixed up?</translation>
    </message>
</context>
<context>
    <name>OpenExternally</name>
    <message>
        <source>In die Zwischenablage kopiert</source>
        <translation>Copied to the clipboard</translation>
    </message>
    <message>
        <source>Kein Programm konnte die Adresse %1 öffnen.</source>
        <translation>No program could open the address %1.</translation>
    </message>
    <message>
        <source>Adresse kopieren</source>
        <translation>Copy address</translation>
    </message>
    <message>
        <source>Kein Programm konnte die Datei %1 öffnen.</source>
        <translation>No program could open the file %1.</translation>
    </message>
    <message>
        <source>Pfad kopieren</source>
        <translation>Copy path</translation>
    </message>
</context>
<context>
    <name>OpenGuide</name>
    <message>
        <source>Anleitung</source>
        <translation>Guide</translation>
    </message>
</context>
<context>
    <name>PrinterChoice</name>
    <message>
        <source>Es wurde kein gültiger QR-Code gescannt. Bitte nutze die QR Codes auf den Displays der Drucker.</source>
        <translation>No valid QR code was scanned. Please use the QR codes on the printers&apos; displays.</translation>
    </message>
    <message>
        <source>Keine Berechtigung zum Nutzen der Kamera. Bitte erlaube dies in den Einstellungen um den Druck per QR-Code zu nutzen.</source>
        <translation>No permission to use the camera. Please allow it in the settings to print by QR code.</translation>
    </message>
    <message>
        <source>QR-Code Scan wurde abgebrochen</source>
        <translation>QR code scan was cancelled</translation>
    </message>
    <message>
        <source>Drucker manuell eingeben</source>
        <translation>Enter printer manually</translation>
    </message>
    <message>
        <source>z.B. 44332</source>
        <translation>e.g. 44332</translation>
    </message>
</context>
<context>
    <name>SpendingGuard</name>
    <message>
        <source>Der Druck kostet voraussichtlich %1 €.</source>
        <translation>The print will cost about %1 €.</translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Wirklich drucken?</source>
        <translation>Print now?</translation>
    </message>
</context>
<context>
    <name>TransactionsFilter</name>
    <message>
        <source>Suche: &quot;%1&quot;</source>
        <translation>Search: &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>Validation</name>
    <message>
        <source>Leerzeichen sind nicht erlaubt</source>
        <translation>Spaces are not allowed</translation>
    </message>
    <message>
        <source>Ein Name braucht mindestens 2 Zeichen</source>
        <translation>A name needs at least 2 characters</translation>
    </message>
    <message>
        <source>Umlaute sind nicht erlaubt</source>
        <translation>Umlauts are not allowed</translation>
    </message>
    <message>
        <source>Sonderzeichen sind großenteils nicht erlaubt</source>
        <translation>Most special characters are not allowed</translation>
    </message>
    <message>
        <source>Bitte gebe eine richtige E-Mail Adresse ein</source>
        <translation>Please enter a valid e-mail address</translation>
    </message>
</context>
<context>
    <name>quirevo::AdvancedSettingsPage</name>
    <message>
        <source>Erweitert</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Eingabefelder statt Kamera nutzen</source>
        <translation>Use input fields instead of the camera</translation>
    </message>
    <message>
        <source>Zur Zuweisung eines Druckers ohne Kamera/mit defekter Kamera</source>
        <translation>To choose a printer without a camera or with a broken one</translation>
    </message>
</context>
<context>
    <name>quirevo::AppearanceSettingsPage</name>
    <message>
        <source>Aussehen</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Aktuelles Theme</source>
        <translation>Current theme</translation>
    </message>
    <message>
        <source>Orbel</source>
        <translation>Orbel</translation>
    </message>
    <message>
        <source>Orbel Dunkel</source>
        <translation>Orbel Dark</translation>
    </message>
    <message>
        <source>Orbel Alternativ</source>
        <translation>Orbel Alternative</translation>
    </message>
    <message>
        <source>Dadevavarad</source>
        <translation>Dadevavarad</translation>
    </message>
    <message>
        <source>ausgewählt</source>
        <translation>selected</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
</context>
<context>
    <name>quirevo::ChangeEmailDialog</name>
    <message>
        <source>E-Mail ändern</source>
        <translation>Change e-mail</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Neue E-Mail</source>
        <translation>New e-mail</translation>
    </message>
</context>
<context>
    <name>quirevo::ChangeNameDialog</name>
    <message>
        <source>Nutzernamen ändern</source>
        <translation>Change username</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Neuer Nutzername</source>
        <translation>New username</translation>
    </message>
</context>
<context>
    <name>quirevo::ChangePasswordDialog</name>
    <message>
        <source>Das neue Passwort sollte länger als 5 Zeichen sein</source>
        <translation>The new password should be longer than 5 characters</translation>
    </message>
    <message>
        <source>Passwort ändern</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Altes Passwort</source>
        <translation>Old password</translation>
    </message>
    <message>
        <source>Altes Passwort benötigt</source>
        <translation>Old password required</translation>
    </message>
    <message>
        <source>Neues Passwort</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Neues Passwort (bestätigen)</source>
        <translation>New password (confirm)</translation>
    </message>
    <message>
        <source>Das neue Passwort darf höchstens %1 Zeichen lang sein</source>
        <translation>The new password may have at most %1 characters</translation>
    </message>
    <message>
        <source>Das neue Passwort darf nicht mit einem Leerzeichen beginnen oder enden</source>
        <translation>The new password must not begin or end with a blank</translation>
    </message>
    <message>
        <source>Die Passwörter müssen miteinander übereinstimmen</source>
        <translation>The passwords must match</translation>
    </message>
    <message>
        <source>Das alte Passwort ist falsch</source>
        <translation>The old password is wrong</translation>
    </message>
    <message>
        <source>Das neue Passwort enthält unerlaubte Zeichen oder ist zu lang (&gt; %1 Zeichen)</source>
        <translation>The new password contains characters that are not allowed or is too long (&gt; %1 characters)</translation>
    </message>
    <message>
        <source>Der Dienst hat nicht geantwortet, das Passwort wurde vielleicht nicht geändert. Bitte versuche es noch einmal.</source>
        <translation>The service did not answer; the password may not have been changed. Please try again.</translation>
    </message>
    <message>
        <source>Die Anmeldung ist abgelaufen, das Passwort wurde nicht geändert (401)</source>
        <translation>The login has expired, the password was not changed (401)</translation>
    </message>
    <message>
        <source>Fehler auf dem Server, das Passwort wurde nicht geändert (%1)</source>
        <translation>Error on the server, the password was not changed (%1)</translation>
    </message>
    <message>
        <source>Das Passwort wurde nicht geändert (%1)</source>
        <translation>The password was not changed (%1)</translation>
    </message>
    <message>
        <source>Das Passwort wird geändert…</source>
        <translation>Changing the password…</translation>
    </message>
</context>
<context>
    <name>quirevo::CheaperOptions</name>
    <message>
        <source>Schwarzweiß</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>Beidseitig</source>
        <translation>Double-sided</translation>
    </message>
    <message>
        <source>2 Seiten pro Blatt</source>
        <translation>2 pages per sheet</translation>
    </message>
    <message>
        <source>4 Seiten pro Blatt</source>
        <translation>4 pages per sheet</translation>
    </message>
    <message>
        <source>Günstiger drucken:</source>
        <translation>Print for less:</translation>
    </message>
    <message>
        <source>%1: %2 € (spart %3 €)</source>
        <translation>%1: %2 € (saves %3 €)</translation>
    </message>
    <message>
        <source>%1 übernehmen</source>
        <translation>Apply %1</translation>
    </message>
</context>
<context>
    <name>quirevo::CreditPage</name>
    <message>
        <source>Guthaben</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>Aktualisiert</source>
        <translation>Refreshing</translation>
    </message>
    <message>
        <source>Guthaben wird geladen</source>
        <translation>Loading credit</translation>
    </message>
    <message>
        <source>Aktuelles Guthaben:</source>
        <translation>Current credit:</translation>
    </message>
    <message>
        <source>Betrag zum Aufladen</source>
        <translation>Amount to top up</translation>
    </message>
    <message>
        <source>Benutzerdefiniert</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Betrag zum Aufladen per PayPal auswählen</source>
        <translation>Choose the amount to top up with PayPal</translation>
    </message>
    <message>
        <source>Benutzerdefinierter Betrag in Euro</source>
        <translation>Custom amount in euros</translation>
    </message>
    <message>
        <source>Benutzerdefinierter Betrag:</source>
        <translation>Custom amount:</translation>
    </message>
    <message>
        <source>PayPal Bezahlvorgang öffnen</source>
        <translation>Open PayPal payment</translation>
    </message>
    <message>
        <source>Letzte Transaktionen</source>
        <translation>Recent transactions</translation>
    </message>
    <message>
        <source>Alle ansehen...</source>
        <translation>See all...</translation>
    </message>
    <message>
        <source>Aktuelles Guthaben %1</source>
        <translation>Current credit %1</translation>
    </message>
    <message>
        <source>Das Guthaben reicht nicht für alle Jobs in der Liste (zusammen %1): es fehlen %2.</source>
        <translation>The credit does not cover all jobs in the list (%1 together): %2 is missing.</translation>
    </message>
    <message>
        <source>Der Zahlungslink wurde nicht geöffnet: er ist keine gültige Adresse.</source>
        <translation>The payment link was not opened: it is not a valid address.</translation>
    </message>
    <message>
        <source>Der Zahlungslink wurde nicht geöffnet: er ist nicht verschlüsselt (kein https).</source>
        <translation>The payment link was not opened: it is not encrypted (no https).</translation>
    </message>
    <message>
        <source>Der Zahlungslink wurde nicht geöffnet: %1 ist nicht der Zahlungsdienst des Programms.</source>
        <translation>The payment link was not opened: %1 is not the program&apos;s payment service.</translation>
    </message>
</context>
<context>
    <name>quirevo::CreditText</name>
    <message>
        <source>Guthaben</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>Guthaben %1</source>
        <translation>Credit %1</translation>
    </message>
</context>
<context>
    <name>quirevo::DefaultOptionsDialog</name>
    <message>
        <source>Standard-Joboptionen festlegen</source>
        <translation>Set default job options</translation>
    </message>
    <message>
        <source>Farbe</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Lange Kante</source>
        <translation>Long edge</translation>
    </message>
    <message>
        <source>Kurze Kante</source>
        <translation>Short edge</translation>
    </message>
    <message>
        <source>Duplex</source>
        <translation>Duplex</translation>
    </message>
    <message>
        <source>A3</source>
        <translation>A3</translation>
    </message>
    <message>
        <source>Anzahl Kopien</source>
        <translation>Number of copies</translation>
    </message>
    <message>
        <source>Gleiche Seiten zusammenstellen</source>
        <translation>Collate pages</translation>
    </message>
    <message>
        <source>Seitenbereich</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>Seiten pro Blatt</source>
        <translation>Pages per sheet</translation>
    </message>
    <message>
        <source>Reihenfolge auf Blatt</source>
        <translation>Order on sheet</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Die Anzahl der Kopien sollte eine Zahl von 1 bis %1 sein</source>
        <translation>The number of copies should be a number from 1 to %1</translation>
    </message>
    <message>
        <source>Der Dienst hat nicht geantwortet, die Optionen wurden vielleicht nicht gespeichert. Bitte versuche es noch einmal.</source>
        <translation>The service did not answer; the options may not have been saved. Please try again.</translation>
    </message>
    <message>
        <source>Der Dienst hat die Optionen nicht angenommen, sie wurden nicht gespeichert (400). Ist der Seitenbereich richtig angegeben?</source>
        <translation>The service did not accept the options; they were not saved (400). Is the page range written correctly?</translation>
    </message>
    <message>
        <source>Die Anmeldung ist abgelaufen, die Optionen wurden nicht gespeichert (401)</source>
        <translation>The login has expired; the options were not saved (401)</translation>
    </message>
    <message>
        <source>Fehler auf dem Server, die Optionen wurden nicht gespeichert (%1)</source>
        <translation>Server error; the options were not saved (%1)</translation>
    </message>
    <message>
        <source>Die Optionen wurden nicht gespeichert (%1)</source>
        <translation>The options were not saved (%1)</translation>
    </message>
    <message>
        <source>Die Optionen werden gespeichert…</source>
        <translation>Saving the options…</translation>
    </message>
</context>
<context>
    <name>quirevo::DetailsDialog</name>
    <message>
        <source>Lange drücken zum Kopieren</source>
        <translation>Long press to copy</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>Zeitstempel:</source>
        <translation>Timestamp:</translation>
    </message>
    <message>
        <source>Beim Upload erkannt:</source>
        <translation>Detected at upload:</translation>
    </message>
    <message>
        <source>A3:</source>
        <translation>A3:</translation>
    </message>
    <message>
        <source>Farbseiten:</source>
        <translation>Colour pages:</translation>
    </message>
    <message>
        <source>Seiten:</source>
        <translation>Pages:</translation>
    </message>
    <message>
        <source>Querformat:</source>
        <translation>Landscape:</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>quirevo::DiagnosticsPage</name>
    <message>
        <source>keine Antwort</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Methode</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>Pfad</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Dauer</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Diagnose</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Programm</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Orbel Quirevo %1 auf %2 (%3)</source>
        <translation>Orbel Quirevo %1 on %2 (%3)</translation>
    </message>
    <message>
        <source>Dienste</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>Protokollstufe</source>
        <translation>Log level</translation>
    </message>
    <message>
        <source>Letzte Anfragen</source>
        <translation>Last requests</translation>
    </message>
    <message>
        <source>Für den Support kopieren</source>
        <translation>Copy for support</translation>
    </message>
    <message>
        <source>%1: wird geprüft …</source>
        <translation>%1: checking …</translation>
    </message>
    <message>
        <source>%1: antwortet (%2, %3 ms)</source>
        <translation>%1: answers (%2, %3 ms)</translation>
    </message>
    <message>
        <source>%1: antwortet nicht</source>
        <translation>%1: does not answer</translation>
    </message>
    <message>
        <source>Programm: %1</source>
        <translation>Program: %1</translation>
    </message>
    <message>
        <source>Protokollstufe: %1</source>
        <translation>Log level: %1</translation>
    </message>
    <message>
        <source>Letzte Anfragen:</source>
        <translation>Last requests:</translation>
    </message>
    <message>
        <source>Druckservice</source>
        <translation>Print service</translation>
    </message>
    <message>
        <source>Webseite</source>
        <translation>Web site</translation>
    </message>
    <message>
        <source>%1: kein Dienst</source>
        <translation>%1: no service</translation>
    </message>
    <message>
        <source>Alle auswählen</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>quirevo::DocumentIntake</name>
    <message>
        <source>Nicht unterstütztes Dateiformat in %1. Es werden nur PDF Dokumente, Bilder und einfacher Text unterstützt.</source>
        <translation>Unsupported file format in %1. Only PDF documents, images and plain text are supported.</translation>
    </message>
    <message>
        <source>Die Datei %1 konnte nicht gelesen werden.</source>
        <translation>The file %1 could not be read.</translation>
    </message>
    <message>
        <source>Die Datei %1 ist leer.</source>
        <translation>The file %1 is empty.</translation>
    </message>
    <message>
        <source>Aus %1 konnte kein PDF erstellt werden.</source>
        <translation>No PDF could be made from %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n Dateien hinzugefügt</source>
        <translation>
            <numerusform>%n file added</numerusform>
            <numerusform>%n files added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Dateien hinzugefügt. Nicht hinzugefügt: %2</source>
        <translation>
            <numerusform>%1 of %n file added. Not added: %2</numerusform>
            <numerusform>%1 of %n files added. Not added: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 konnte nicht hochgeladen werden: Der Dienst ist nicht erreichbar.</source>
        <translation>%1 could not be uploaded: the service cannot be reached.</translation>
    </message>
    <message>
        <source>Das Dokument konnte nicht hochgeladen werden: Der Dienst ist nicht erreichbar.</source>
        <translation>The document could not be uploaded: the service cannot be reached.</translation>
    </message>
    <message>
        <source>Erneut versuchen</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Die Anmeldung wurde beendet, bevor das Dokument hochgeladen war.</source>
        <translation>The login ended before the document was uploaded.</translation>
    </message>
    <message>
        <source>Die Anmeldung wurde beendet, bevor %1 hochgeladen war.</source>
        <translation>The login ended before %1 was uploaded.</translation>
    </message>
    <message>
        <source>Anmeldung beendet</source>
        <translation>login ended</translation>
    </message>
    <message>
        <source>Dienst nicht erreichbar</source>
        <translation>service not reachable</translation>
    </message>
    <message>
        <source>Datei defekt (400)</source>
        <translation>file damaged (400)</translation>
    </message>
    <message>
        <source>Anmeldung abgelaufen (401)</source>
        <translation>login expired (401)</translation>
    </message>
    <message>
        <source>zu groß für den Dienst (413)</source>
        <translation>too large for the service (413)</translation>
    </message>
    <message>
        <source>Format nicht unterstützt (415)</source>
        <translation>format not supported (415)</translation>
    </message>
    <message>
        <source>Fehler beim Hochladen (%1)</source>
        <translation>upload failed (%1)</translation>
    </message>
    <message>
        <source>Die Datei %1 ist größer als %2 MiB und kann nicht hochgeladen werden.</source>
        <translation>The file %1 is larger than %2 MiB and cannot be uploaded.</translation>
    </message>
    <message>
        <source>größer als %1 MiB</source>
        <translation>larger than %1 MiB</translation>
    </message>
    <message>
        <source>nicht lesbar</source>
        <translation>not readable</translation>
    </message>
    <message>
        <source>leer</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>Dateiformat nicht unterstützt</source>
        <translation>file format not supported</translation>
    </message>
    <message>
        <source>kein PDF erstellt</source>
        <translation>no PDF could be made</translation>
    </message>
</context>
<context>
    <name>quirevo::DrawerHeader</name>
    <message>
        <source>Keine E-Mail eingestellt</source>
        <translation>No e-mail set</translation>
    </message>
    <message>
        <source>Restliches Guthaben: %1</source>
        <translation>Remaining credit: %1</translation>
    </message>
</context>
<context>
    <name>quirevo::ExitAppAlert</name>
    <message>
        <source>Bist du sicher?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>Willst du den Orbel Quirevo wirklich beenden?</source>
        <translation>Do you really want to quit Orbel Quirevo?</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>quirevo::FormDialog</name>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>quirevo::HeaderTile</name>
    <message>
        <source>Titel</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Titel ändern</source>
        <translation>Change title</translation>
    </message>
    <message>
        <source>Neues Guthaben vmtl.: %1 €</source>
        <translation>New credit (est.): %1 €</translation>
    </message>
    <message>
        <source>Fehlendes Guthaben vmtl.: %1 €</source>
        <translation>Missing credit (est.): %1 €</translation>
    </message>
    <message>
        <source>Am Herunterladen...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Fehler beim Download der PDF: %1</source>
        <translation>Error downloading the PDF: %1</translation>
    </message>
    <message>
        <source>Heruntergeladen</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>Nicht heruntergeladen</source>
        <translation>Not downloaded</translation>
    </message>
    <message>
        <source>Drucken für %1</source>
        <translation>Print for %1</translation>
    </message>
    <message>
        <source>Es wurde kein Drucker ausgewählt</source>
        <translation>No printer was chosen</translation>
    </message>
</context>
<context>
    <name>quirevo::HeartPin</name>
    <message>
        <source>Nicht mehr behalten</source>
        <translation>Don&apos;t keep any more</translation>
    </message>
    <message>
        <source>Behalten</source>
        <translation>Keep</translation>
    </message>
</context>
<context>
    <name>quirevo::HiddenStart</name>
    <message>
        <source>Nicht eingeloggt</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>Gedruckte Dokumente warten, bis du dich einloggst.</source>
        <translation>Printed documents wait until you log in.</translation>
    </message>
</context>
<context>
    <name>quirevo::JobNotices</name>
    <message>
        <source>Ohne Titel</source>
        <translation>Untitled</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n Seiten, %2 €</source>
        <translation>
            <numerusform>%1: %n page, %2 €</numerusform>
            <numerusform>%1: %n pages, %2 €</numerusform>
        </translation>
    </message>
    <message>
        <source>Neuer Druckjob</source>
        <translation>New print job</translation>
    </message>
    <message>
        <source>%1 an Drucker %2: %3 €</source>
        <translation>%1 at printer %2: %3 €</translation>
    </message>
    <message>
        <source>Guthaben danach vmtl.: %1 €</source>
        <translation>Credit afterwards approx.: %1 €</translation>
    </message>
    <message>
        <source>Druck gebucht</source>
        <translation>Print booked</translation>
    </message>
    <message>
        <source>Guthaben niedrig</source>
        <translation>Credit low</translation>
    </message>
    <message>
        <source>Noch %1 € Guthaben</source>
        <translation>%1 € credit left</translation>
    </message>
    <message>
        <source>%1: 1 Seite, %2 €</source>
        <translation>%1: 1 page, %2 €</translation>
    </message>
</context>
<context>
    <name>quirevo::JobdetailsPage</name>
    <message>
        <source>Jobdetails</source>
        <translation>Job details</translation>
    </message>
    <message>
        <source>Job teilen</source>
        <translation>Share job</translation>
    </message>
    <message>
        <source>Mehr</source>
        <translation>More</translation>
    </message>
    <message>
        <source> Job löschen</source>
        <translation> Delete job</translation>
    </message>
    <message>
        <source> Details anzeigen</source>
        <translation> Show details</translation>
    </message>
    <message>
        <source> Job duplizieren</source>
        <translation> Duplicate job</translation>
    </message>
    <message>
        <source> Job als Bild duplizieren</source>
        <translation> Duplicate job as image</translation>
    </message>
</context>
<context>
    <name>quirevo::JoblistJobList</name>
    <message>
        <source>Jobs</source>
        <translation>Jobs</translation>
    </message>
    <message>
        <source>Die Jobliste ist gerade leer, füge mit dem Button unten rechts Dokumente hinzu oder teile sie aus einer anderen App</source>
        <translation>The job list is empty right now; add documents with the button at the bottom right or share them from another app</translation>
    </message>
    <message>
        <source>Lädt</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Dieser Job oder Drucker existiert nicht</source>
        <translation>This job or printer does not exist</translation>
    </message>
    <message>
        <source>Der ausgewählte Drucker ist gerade von einem anderen Nutzer reserviert.</source>
        <translation>The chosen printer is reserved by another user right now.</translation>
    </message>
    <message>
        <source>Ein unbekannter Fehler ist auf der Jobliste aufgetreten</source>
        <translation>An unknown error occurred on the job list</translation>
    </message>
    <message numerus="yes">
        <source>%n Jobs in der Liste</source>
        <translation>
            <numerusform>%n job in the list</numerusform>
            <numerusform>%n jobs in the list</numerusform>
        </translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Der Dienst hat nicht geantwortet. Ob der Druck gebucht wurde, zeigt „Transaktionen“.</source>
        <translation>The service did not answer. “Transactions” shows whether the print was booked.</translation>
    </message>
    <message>
        <source>Der Dienst ist nicht erreichbar. Bitte überprüfe deine Internetverbindung.</source>
        <translation>The service cannot be reached. Please check your internet connection.</translation>
    </message>
</context>
<context>
    <name>quirevo::JoblistPage</name>
    <message>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Scannen</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Modus</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Auswahl aufheben</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>Alle auswählen</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Aktualisieren</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Mehr</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Alle Jobs löschen</source>
        <translation>Delete all jobs</translation>
    </message>
    <message>
        <source> Alle Jobs drucken</source>
        <translation> Print all jobs</translation>
    </message>
    <message>
        <source>Summe: %1 €</source>
        <translation>Total: %1 €</translation>
    </message>
    <message>
        <source>Wirklich alle Jobs löschen?</source>
        <translation>Really delete all jobs?</translation>
    </message>
    <message>
        <source>Die Dokumente sind danach für immer gelöscht und können nicht wiederhergestellt werden</source>
        <translation>The documents are then deleted for good and cannot be restored</translation>
    </message>
    <message>
        <source>Wirklich alle Jobs drucken?</source>
        <translation>Really print all jobs?</translation>
    </message>
    <message>
        <source>Es werden alle Dokumente in der Reihenfolge unten an den Drucker (%1) gesendet.
Jobs die nicht geherzt wurden sind danach weg.</source>
        <translation>All documents are sent to the printer (%1) in the order below.
Jobs without a heart are gone afterwards.</translation>
    </message>
    <message>
        <source>Okay</source>
        <translation>Okay</translation>
    </message>
    <message>
        <source>Preiserhöhung ab dem 1.4</source>
        <translation>Price increase from 1 April</translation>
    </message>
    <message>
        <source>Ab dem 1.4.2022 gilt im Orbel Dadevavarad eine Preiserhöhung für Schwarz-Weiß Seiten von 5 auf 10 Cent. Die App zeigt ab dann auch automatisch den neuen Preis auf den Jobs an.</source>
        <translation>From 1 April 2022, black-and-white pages at the Orbel Dadevavarad cost 10 cents instead of 5. From then on the app also shows the new price on the jobs automatically.</translation>
    </message>
    <message>
        <source>In Schwarzweiß %1 € günstiger</source>
        <translation>%1 € cheaper in black and white</translation>
    </message>
</context>
<context>
    <name>quirevo::JoblistScanList</name>
    <message>
        <source>Kopien</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>Scans</source>
        <translation>Scans</translation>
    </message>
    <message>
        <source>Es sind noch keine Kopien in dieser Liste.

Wähle von der Startseite des Druckers &quot;Scanner&quot; und dort das Ziel &quot;scan2orbel&quot; um Dokumente in diese Liste zu senden.

Ausgewählter Drucker:</source>
        <translation>There are no copies in this list yet.

Choose &quot;Scanner&quot; on the printer&apos;s start page and there the destination &quot;scan2orbel&quot; to send documents to this list.

Chosen printer:</translation>
    </message>
    <message>
        <source>Es sind noch keine Scans in dieser Liste.

Wähle von der Startseite des Druckers &quot;Scanner&quot; und dort das Ziel &quot;scan2orbel&quot; um Dokumente in diese Liste zu senden.

Ausgewählter Drucker:</source>
        <translation>There are no scans in this list yet.

Choose &quot;Scanner&quot; on the printer&apos;s start page and there the destination &quot;scan2orbel&quot; to send documents to this list.

Chosen printer:</translation>
    </message>
    <message>
        <source>Dieser Job war nie da oder ist nicht mehr da.</source>
        <translation>This job never existed or is gone.</translation>
    </message>
    <message>
        <source>Der ausgewählte Drucker ist gerade von einem anderen Nutzer reserviert.</source>
        <translation>The chosen printer is reserved by another user right now.</translation>
    </message>
    <message>
        <source>Ein unbekannter Fehler ist auf der Jobliste aufgetreten.</source>
        <translation>An unknown error occurred on the job list.</translation>
    </message>
    <message>
        <source>Problem bei der Anfrage an die Druckerwarteschlange</source>
        <translation>Problem with the request to the printer queue</translation>
    </message>
    <message>
        <source>Dieser Drucker konnte nicht im System gefunden werden</source>
        <translation>This printer could not be found in the system</translation>
    </message>
    <message>
        <source>Unbekanntes Problem bei der Druckerwarteschlange aufgetreten</source>
        <translation>An unknown problem occurred with the printer queue</translation>
    </message>
    <message numerus="yes">
        <source>%n Kopien in der Liste</source>
        <translation>
            <numerusform>%n copy in the list</numerusform>
            <numerusform>%n copies in the list</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Scans in der Liste</source>
        <translation>
            <numerusform>%n scan in the list</numerusform>
            <numerusform>%n scans in the list</numerusform>
        </translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
</context>
<context>
    <name>quirevo::JoblistTile</name>
    <message>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
</context>
<context>
    <name>quirevo::JoblistUploadFab</name>
    <message>
        <source>Dokumente hinzufügen</source>
        <translation>Add documents</translation>
    </message>
    <message>
        <source>zip-archive (%1)</source>
        <translation>zip-archive (%1)</translation>
    </message>
    <message>
        <source>Die hochgeladene Datei ist defekt. Überprüfe deine Datei und versuche es noch ein Mal.</source>
        <translation>The uploaded file is damaged. Check your file and try again.</translation>
    </message>
    <message>
        <source>Das Format der hochgeladenen Datei wird nicht unterstützt.</source>
        <translation>The format of the uploaded file is not supported.</translation>
    </message>
    <message>
        <source>Beim Hochladen ist ein unbekannter Fehler aufgetreten.</source>
        <translation>An unknown error occurred while uploading.</translation>
    </message>
</context>
<context>
    <name>quirevo::JoblistUploadQueue</name>
    <message>
        <source>Uploads</source>
        <translation>Uploads</translation>
    </message>
    <message numerus="yes">
        <source>%n Jobs am hochladen...</source>
        <translation>
            <numerusform>%n job uploading...</numerusform>
            <numerusform>%n jobs uploading...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>quirevo::JoboptionSwitches</name>
    <message>
        <source>Lädt</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Farbe</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Duplex</source>
        <translation>Duplex</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Lange Kante</source>
        <translation>Long edge</translation>
    </message>
    <message>
        <source>Kurze Kante</source>
        <translation>Short edge</translation>
    </message>
    <message>
        <source>A3</source>
        <translation>A3</translation>
    </message>
    <message>
        <source>Eine Kopie weniger</source>
        <translation>One copy less</translation>
    </message>
    <message>
        <source>Eine Kopie mehr</source>
        <translation>One copy more</translation>
    </message>
    <message>
        <source>Anzahl Kopien</source>
        <translation>Number of copies</translation>
    </message>
    <message>
        <source>Gleiche Seiten zusammenstellen</source>
        <translation>Collate pages</translation>
    </message>
    <message>
        <source>Seitenbereich</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>Seiten pro Blatt</source>
        <translation>Pages per sheet</translation>
    </message>
    <message>
        <source>Seiteneinzug (Bypass)</source>
        <translation>Manual feed (bypass)</translation>
    </message>
    <message>
        <source>Der angegebene Seitenbereich ist falsch formatiert oder liegt außerhalb des Seitenbereichs</source>
        <translation>The page range given is badly formatted or lies outside the pages</translation>
    </message>
    <message>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Nicht mehr als 999 Kopien möglich</source>
        <translation>No more than 999 copies possible</translation>
    </message>
    <message>
        <source>Nicht weniger als eine Kopie möglich</source>
        <translation>No fewer than one copy possible</translation>
    </message>
</context>
<context>
    <name>quirevo::JournalExport</name>
    <message>
        <source>Betrag in Euro</source>
        <translation>Amount in euros</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Orbel Dadevavarad Druckvolumen und Aufladungen für &quot;%1&quot; seit %2</source>
        <translation>Orbel Dadevavarad print volume and top-ups for &quot;%1&quot; since %2</translation>
    </message>
    <message>
        <source>Die PDF konnte nicht erstellt werden</source>
        <translation>The PDF could not be created</translation>
    </message>
    <message>
        <source>Die PDF konnte nicht gespeichert werden</source>
        <translation>The PDF could not be saved</translation>
    </message>
    <message>
        <source>PDF unter &quot;%1&quot; gespeichert</source>
        <translation>PDF saved in &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Die PDF konnte nicht zum Teilen abgelegt werden</source>
        <translation>The PDF could not be stored for sharing</translation>
    </message>
    <message>
        <source>Transaktionen vom %1</source>
        <translation>Transactions of %1</translation>
    </message>
</context>
<context>
    <name>quirevo::LanguageSettingsPage</name>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Leer</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>German</translation>
    </message>
    <message>
        <source>Englisch</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Aktuelle Sprache</source>
        <translation>Current language</translation>
    </message>
    <message>
        <source>Weitere Sprachen</source>
        <translation>Other languages</translation>
    </message>
    <message>
        <source>Sprache auf %1 eingestellt, die Änderungen werden nach einem Neustart komplett wirksam.</source>
        <translation>Language set to %1; the changes take full effect after a restart.</translation>
    </message>
    <message>
        <source>Neustart</source>
        <translation>Restart</translation>
    </message>
</context>
<context>
    <name>quirevo::LicencesDialog</name>
    <message>
        <source>Schrift der erstellten PDFs</source>
        <translation>Font of the PDFs made</translation>
    </message>
    <message>
        <source>Bitstream Vera; die DejaVu-Änderungen sind gemeinfrei</source>
        <translation>Bitstream Vera; the DejaVu changes are in the public domain</translation>
    </message>
    <message>
        <source>Schrift von Textdateien und Tabellen in PDFs</source>
        <translation>Font of text files and tables in PDFs</translation>
    </message>
    <message>
        <source>Schrift des Programms</source>
        <translation>Font of the program</translation>
    </message>
    <message>
        <source>Zeichen der angemeldeten Geräte</source>
        <translation>Symbols of the logged-in devices</translation>
    </message>
    <message>
        <source>Symbole</source>
        <translation>Symbols</translation>
    </message>
    <message>
        <source>Oberfläche, Netzwerk, Datenbank</source>
        <translation>User interface, network, database</translation>
    </message>
    <message>
        <source>Abläufe im Hintergrund</source>
        <translation>Background tasks</translation>
    </message>
    <message>
        <source>Anmeldung im Schlüsselbund</source>
        <translation>Login in the keyring</translation>
    </message>
    <message>
        <source>Daten des Dienstes</source>
        <translation>Data of the service</translation>
    </message>
    <message>
        <source>Schriften in PDFs</source>
        <translation>Fonts in PDFs</translation>
    </message>
    <message>
        <source>Kompression der PDFs</source>
        <translation>Compression of the PDFs</translation>
    </message>
    <message>
        <source>Schriften des Systems</source>
        <translation>Fonts of the system</translation>
    </message>
    <message>
        <source>Fenster unter X11</source>
        <translation>Windows on X11</translation>
    </message>
    <message>
        <source>Verschlüsselte Verbindungen</source>
        <translation>Encrypted connections</translation>
    </message>
    <message>
        <source>Lokale Datenbank</source>
        <translation>Local database</translation>
    </message>
    <message>
        <source>gemeinfrei</source>
        <translation>public domain</translation>
    </message>
    <message>
        <source>QR-Codes mit der Kamera</source>
        <translation>QR codes with the camera</translation>
    </message>
    <message>
        <source>Lizenzen</source>
        <translation>Licences</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Verwendung</source>
        <translation>Used for</translation>
    </message>
    <message>
        <source>Lizenz</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>Schriften, die das Programm mitbringt</source>
        <translation>Fonts the program carries</translation>
    </message>
    <message>
        <source>Bibliotheken</source>
        <translation>Libraries</translation>
    </message>
    <message>
        <source>Die vollständigen Lizenztexte stehen in /usr/share/doc/orbel-quirevo/copyright, die der Bibliotheken in den Dateien copyright ihrer Pakete unter /usr/share/doc.</source>
        <translation>The full licence texts are in /usr/share/doc/orbel-quirevo/copyright, those of the libraries in the copyright files of their packages under /usr/share/doc.</translation>
    </message>
    <message>
        <source>Über Qt</source>
        <translation>About Qt</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>quirevo::LockMark</name>
    <message>
        <source>Drucker reserviert, doppelt tippen zum Freigeben</source>
        <translation>Printer reserved, double-tap to release</translation>
    </message>
    <message>
        <source>Drucker nicht reserviert, doppelt tippen zum Reservieren</source>
        <translation>Printer not reserved, double-tap to reserve</translation>
    </message>
</context>
<context>
    <name>quirevo::LoginForm</name>
    <message>
        <source>Login merken </source>
        <translation>Remember login </translation>
    </message>
    <message>
        <source>Login merken</source>
        <translation>Remember login</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Nutzername benötigt</source>
        <translation>Username required</translation>
    </message>
    <message>
        <source>Passwort benötigt</source>
        <translation>Password required</translation>
    </message>
    <message>
        <source>Nutzername/SN</source>
        <translation>Username/SN</translation>
    </message>
    <message>
        <source>Passwort/PIN</source>
        <translation>Password/PIN</translation>
    </message>
</context>
<context>
    <name>quirevo::LoginPage</name>
    <message>
        <source>Anleitung</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>Registrieren</source>
        <translation>Register</translation>
    </message>
</context>
<context>
    <name>quirevo::MainDrawer</name>
    <message>
        <source>Guthaben</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Über</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>Paketname: 
%1</source>
        <translation>Package name: 
%1</translation>
    </message>
    <message>
        <source>
Version: 
%1</source>
        <translation>
Version: 
%1</translation>
    </message>
    <message>
        <source>Ein Programm des Orbel Dadevavarad, 2026</source>
        <translation>A program of the Orbel Dadevavarad, 2026</translation>
    </message>
    <message>
        <source>Lizenzen</source>
        <translation>Licences</translation>
    </message>
</context>
<context>
    <name>quirevo::OptionDialog</name>
    <message>
        <source>Okay</source>
        <translation>Okay</translation>
    </message>
    <message>
        <source>Kopien einstellen</source>
        <translation>Set copies</translation>
    </message>
    <message>
        <source>z.B. &quot;4&quot;</source>
        <translation>e.g. &quot;4&quot;</translation>
    </message>
    <message>
        <source>Fehler beim Lesen der angebenen Kopien. Die Anzahl der Kopien sollte eine Zahl sein.</source>
        <translation>Error reading the copies given. The number of copies should be a number.</translation>
    </message>
    <message>
        <source>Seitenbereich einstellen</source>
        <translation>Set page range</translation>
    </message>
    <message>
        <source>z.B. &quot;1,4-7,10&quot;</source>
        <translation>e.g. &quot;1,4-7,10&quot;</translation>
    </message>
</context>
<context>
    <name>quirevo::PageTopBar</name>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>quirevo::PaymentPage</name>
    <message>
        <source>PayPal Bezahlvorgang</source>
        <translation>PayPal payment</translation>
    </message>
</context>
<context>
    <name>quirevo::PreviewGrid</name>
    <message>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>quirevo::PrintConfirmation</name>
    <message>
        <source>„%1“ wird an Drucker %2 gedruckt: %3</source>
        <translation>Printing “%1” on printer %2: %3</translation>
    </message>
</context>
<context>
    <name>quirevo::PrintingSettingsPage</name>
    <message>
        <source>Drucken</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>Vor dem Drucken nachfragen ab</source>
        <translation>Ask before printing from</translation>
    </message>
    <message>
        <source>Ein Druck, der mindestens so viel kostet, fragt vorher nach</source>
        <translation>A print that costs at least this much asks first</translation>
    </message>
    <message>
        <source>Vor dem Drucken nachfragen</source>
        <translation>Ask before printing</translation>
    </message>
    <message>
        <source>Betrag, ab dem nachgefragt wird</source>
        <translation>Amount from which to ask</translation>
    </message>
    <message>
        <source>Die Einstellung konnte nicht gespeichert werden.</source>
        <translation>The setting could not be saved.</translation>
    </message>
    <message>
        <source>Benachrichtigungen</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Neue Druckjobs</source>
        <translation>New print jobs</translation>
    </message>
    <message>
        <source>Gebuchte Drucke</source>
        <translation>Booked prints</translation>
    </message>
    <message>
        <source>Guthaben unter</source>
        <translation>Credit below</translation>
    </message>
    <message>
        <source>Eine Benachrichtigung, wenn das Guthaben unter diesen Betrag fällt</source>
        <translation>A notification when the credit falls below this amount</translation>
    </message>
    <message>
        <source>Betrag, unter dem benachrichtigt wird</source>
        <translation>Amount below which to notify</translation>
    </message>
    <message>
        <source>Beim Anmelden starten</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>Wartet unsichtbar im Infobereich, damit auf Orbel-Quirevo gedruckte Dokumente auch bei geschlossenem Fenster ankommen</source>
        <translation>Waits hidden in the tray, so that documents printed to Orbel-Quirevo arrive while the window is closed</translation>
    </message>
    <message>
        <source>Bitte einen Betrag von %1 bis %2 eingeben</source>
        <translation>Please enter an amount from %1 to %2</translation>
    </message>
    <message>
        <source>Bitte einen Betrag eingeben, etwa %1</source>
        <translation>Please enter an amount, such as %1</translation>
    </message>
    <message>
        <source>„%1“ ist kein Betrag, bitte etwa so eingeben: %2</source>
        <translation>“%1” is not an amount; please type it like this: %2</translation>
    </message>
</context>
<context>
    <name>quirevo::QrScanDialog</name>
    <message>
        <source>QR-Code scannen</source>
        <translation>Scan QR code</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>quirevo::QuitGuard</name>
    <message>
        <source>Weiter hochladen</source>
        <translation>Keep uploading</translation>
    </message>
    <message>
        <source>Trotzdem beenden</source>
        <translation>Quit anyway</translation>
    </message>
    <message>
        <source>Beenden?</source>
        <translation>Quit?</translation>
    </message>
    <message>
        <source>Ein Dokument wird noch hochgeladen. Wenn du jetzt beendest, kommt es nicht beim Dienst an.</source>
        <translation>A document is still being uploaded. If you quit now, it will not reach the service.</translation>
    </message>
</context>
<context>
    <name>quirevo::RedeemTokenDialog</name>
    <message>
        <source>Code einlösen</source>
        <translation>Redeem code</translation>
    </message>
    <message>
        <source>Einlösen</source>
        <translation>Redeem</translation>
    </message>
    <message>
        <source>Aufladecode</source>
        <translation>Top-up code</translation>
    </message>
    <message>
        <source>Code ist mindestens 16-stellig</source>
        <translation>A code has at least 16 characters</translation>
    </message>
    <message>
        <source>Der Dienst hat nicht geantwortet. Bitte versuche es noch einmal.</source>
        <translation>The service did not answer. Please try again.</translation>
    </message>
    <message>
        <source>Der Code ist nicht gültig oder wurde schon eingelöst (400)</source>
        <translation>The code is not valid or has already been redeemed (400)</translation>
    </message>
    <message>
        <source>Der Code konnte nicht eingelöst werden (%1)</source>
        <translation>The code could not be redeemed (%1)</translation>
    </message>
</context>
<context>
    <name>quirevo::RegisterPage</name>
    <message>
        <source>Dieser Nutzername ist schon vergeben</source>
        <translation>This username is already taken</translation>
    </message>
    <message>
        <source>Nutzername oder Passwort enthält unerlaubte Zeichen oder ist zu lang (&gt; 32 Zeichen)</source>
        <translation>Username or password contains characters that are not allowed or is too long (&gt; 32 characters)</translation>
    </message>
    <message>
        <source>Unbekannter Fehler aufgetreten</source>
        <translation>An unknown error occurred</translation>
    </message>
    <message>
        <source>Serverfehler - Bitte versuche es in einer Minute noch mal</source>
        <translation>Server error - please try again in a minute</translation>
    </message>
    <message>
        <source>Registrieren</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Benutzername</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>z. B. maxmuster</source>
        <translation>e.g. maxmuster</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Passwort bestätigen</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>z. B. max.muster@example.org</source>
        <translation>e.g. max.muster@example.org</translation>
    </message>
    <message>
        <source>Passwort anzeigen</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>Ein Passwort muss mindestens 6 Zeichen enthalten</source>
        <translation>A password must have at least 6 characters</translation>
    </message>
    <message>
        <source>Die Passwörter müssen miteinander übereinstimmen</source>
        <translation>The passwords must match</translation>
    </message>
    <message>
        <source>Registriert neuen Nutzer...</source>
        <translation>Registering new user...</translation>
    </message>
    <message>
        <source>Registrierung erfolgreich</source>
        <translation>Registration successful</translation>
    </message>
</context>
<context>
    <name>quirevo::RootPage</name>
    <message>
        <source>Der Login dauert zu lange, bitte überprüfe deine Internetverbindung</source>
        <translation>The login is taking too long, please check your internet connection</translation>
    </message>
    <message>
        <source>Fehler: Name oder Passwort ist falsch/Nutzer nicht vorhanden</source>
        <translation>Error: name or password is wrong/user does not exist</translation>
    </message>
    <message>
        <source>Fehler: Anfrage war fehlerhaft. Falls mehr Fehler auftreten bitte App neu starten</source>
        <translation>Error: the request was faulty. If more errors occur, please restart the app</translation>
    </message>
    <message>
        <source>Fehler: Fehler auf dem Server - Bitte unter %1 melden</source>
        <translation>Error: error on the server - please report it to %1</translation>
    </message>
    <message>
        <source>Fehler: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Registrierung erfolgreich, bitte logge dich nun ein</source>
        <translation>Registration successful, please log in now</translation>
    </message>
    <message>
        <source>Einloggen...</source>
        <translation>Logging in...</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Dienst: Er nimmt gerade keine Verbindungen an. Bitte versuche es später noch einmal</source>
        <translation>No connection to the service: it is not taking connections right now. Please try again later</translation>
    </message>
    <message>
        <source>Der Dienst wurde nicht gefunden, bitte überprüfe deine Internetverbindung</source>
        <translation>The service was not found, please check your internet connection</translation>
    </message>
    <message>
        <source>Die Verbindung zum Dienst ist nicht sicher: Sein Zertifikat wurde abgelehnt</source>
        <translation>The connection to the service is not secure: its certificate was refused</translation>
    </message>
    <message>
        <source>Das Zertifikat des Dienstes ist nach der Uhr dieses Geräts noch nicht gültig, bitte überprüfe Datum und Uhrzeit</source>
        <translation>By this device&apos;s clock the service&apos;s certificate is not valid yet, please check the date and time</translation>
    </message>
    <message>
        <source>Die Verbindung zum Dienst wurde unterbrochen, bitte überprüfe deine Internetverbindung</source>
        <translation>The connection to the service was interrupted, please check your internet connection</translation>
    </message>
    <message>
        <source>Der Schlüsselbund hat den Login nicht angenommen: Er wird in einer Datei gemerkt, die nur du lesen kannst</source>
        <translation>The keyring did not accept the login: it is remembered in a file only you can read</translation>
    </message>
    <message>
        <source>Kein Schlüsselbund vorhanden: Der Login wird in einer Datei gemerkt, die nur du lesen kannst</source>
        <translation>No keyring available: the login is remembered in a file only you can read</translation>
    </message>
    <message>
        <source>Nicht merken</source>
        <translation>Don&apos;t remember</translation>
    </message>
</context>
<context>
    <name>quirevo::SecuritySettingsPage</name>
    <message>
        <source>Angemeldete Geräte</source>
        <translation>Logged-in devices</translation>
    </message>
    <message>
        <source>Mehr</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Alle anderen Geräte ausloggen</source>
        <translation>Log out all other devices</translation>
    </message>
    <message>
        <source>Dieses Gerät ausloggen</source>
        <translation>Log out this device</translation>
    </message>
</context>
<context>
    <name>quirevo::SettingsPage</name>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Aussehen</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Angemeldete Geräte</source>
        <translation>Logged-in devices</translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>Diagnose</source>
        <translation>Diagnostics</translation>
    </message>
</context>
<context>
    <name>quirevo::ShareSheetDialog</name>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Im Ordner zeigen</source>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>Pfad kopieren</source>
        <translation>Copy path</translation>
    </message>
    <message>
        <source>Per E-Mail senden</source>
        <translation>Send by e-mail</translation>
    </message>
</context>
<context>
    <name>quirevo::SpoolWatcher</name>
    <message>
        <source>Die Datei ist defekt.</source>
        <translation>The file is damaged.</translation>
    </message>
    <message>
        <source>Die Datei ist größer, als der Dienst annimmt.</source>
        <translation>The file is larger than the service accepts.</translation>
    </message>
    <message>
        <source>Das Format der Datei wird nicht unterstützt.</source>
        <translation>The format of the file is not supported.</translation>
    </message>
    <message>
        <source>Druckjob abgelehnt</source>
        <translation>Print job refused</translation>
    </message>
    <message>
        <source>&quot;%1&quot; wurde nicht angenommen: %2 Die Datei liegt jetzt im Ordner &quot;abgelehnt&quot;.</source>
        <translation>&quot;%1&quot; was not accepted: %2 The file is now in the folder &quot;abgelehnt&quot;.</translation>
    </message>
    <message>
        <source>Neuer Druckjob</source>
        <translation>New print job</translation>
    </message>
    <message>
        <source>&quot;%1&quot; wird hochgeladen</source>
        <translation>&quot;%1&quot; is being uploaded</translation>
    </message>
    <message>
        <source>Seine Druckoptionen lassen sich nicht lesen.</source>
        <translation>Its print options cannot be read.</translation>
    </message>
    <message>
        <source>Seine Druckoptionen sind beschädigt.</source>
        <translation>Its print options are damaged.</translation>
    </message>
</context>
<context>
    <name>quirevo::TokenListModel</name>
    <message>
        <source>Ort: %1, IP: %2</source>
        <translation>Location: %1, IP: %2</translation>
    </message>
    <message>
        <source>Erstellt: %1</source>
        <translation>Created: %1</translation>
    </message>
    <message>
        <source>Dieses Gerät</source>
        <translation>This device</translation>
    </message>
</context>
<context>
    <name>quirevo::TransactionsPage</name>
    <message>
        <source>Transaktionen</source>
        <translation>Transactions</translation>
    </message>
    <message>
        <source>Transaktionen als PDF exportieren</source>
        <translation>Export transactions as PDF</translation>
    </message>
    <message>
        <source>Beschreibung durchsuchen</source>
        <translation>Search descriptions</translation>
    </message>
    <message>
        <source>Zeitraum</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Dieser Monat</source>
        <translation>This month</translation>
    </message>
    <message>
        <source>Letzter Monat</source>
        <translation>Last month</translation>
    </message>
    <message>
        <source>Aktuelles Guthaben:</source>
        <translation>Current credit:</translation>
    </message>
    <message>
        <source>Keine Transaktionen in dieser Auswahl</source>
        <translation>No transactions in this selection</translation>
    </message>
    <message>
        <source>Lädt</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Aktuelles Guthaben %1</source>
        <translation>Current credit %1</translation>
    </message>
    <message>
        <source>Als PDF speichern</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>PDF Teilen</source>
        <translation>Share PDF</translation>
    </message>
    <message>
        <source>Keine Transaktionen zum Exportieren</source>
        <translation>No transactions to export</translation>
    </message>
    <message>
        <source>Suche leeren</source>
        <translation>Clear search</translation>
    </message>
</context>
<context>
    <name>quirevo::UploadQueueModel</name>
    <message>
        <source>Am Umwandeln...</source>
        <translation>Converting...</translation>
    </message>
    <message>
        <source>Am Hochladen...</source>
        <translation>Uploading...</translation>
    </message>
    <message>
        <source>Am Verarbeiten...</source>
        <translation>Processing...</translation>
    </message>
    <message>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>quirevo::UserSettingsPage</name>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Passwort/PIN ändern</source>
        <translation>Change password/PIN</translation>
    </message>
    <message>
        <source>Namen/SN ändern</source>
        <translation>Change name/SN</translation>
    </message>
    <message>
        <source>E-Mail ändern</source>
        <translation>Change e-mail</translation>
    </message>
    <message>
        <source>Standard-Joboptionen festlegen</source>
        <translation>Set default job options</translation>
    </message>
    <message>
        <source>Alle hochgeladenen Drucke, PDFs oder Scans bekommen automatisch die hier festgelegten Optionen eingestellt</source>
        <translation>All uploaded prints, PDFs or scans automatically get the options set here</translation>
    </message>
    <message>
        <source>Guthaben manuell aufladen</source>
        <translation>Top up credit manually</translation>
    </message>
    <message>
        <source>Für Handys mit defekter Kamera. Die Zeichenfolgen die hinter den QR Codes stecken kannst du hier manuell eingeben.</source>
        <translation>For phones with a broken camera. You can enter the codes behind the QR codes here by hand.</translation>
    </message>
    <message>
        <source>Benutzer wird geladen</source>
        <translation>Loading user</translation>
    </message>
    <message>
        <source>Druckkarte</source>
        <translation>Print card</translation>
    </message>
    <message>
        <source>PIN anzeigen</source>
        <translation>Show PIN</translation>
    </message>
    <message>
        <source>PIN %1</source>
        <translation>PIN %1</translation>
    </message>
    <message>
        <source>PIN verborgen</source>
        <translation>PIN hidden</translation>
    </message>
    <message>
        <source>PIN verbergen</source>
        <translation>Hide PIN</translation>
    </message>
    <message>
        <source>Passwort geändert. Bitte melde dich mit dem neuen Passwort an.</source>
        <translation>Password changed. Please log in with the new password.</translation>
    </message>
</context>
<context>
    <name>quirevo::WebviewPage</name>
    <message>
        <source>Menü</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Aktualisieren</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Im Browser öffnen</source>
        <translation>Open in browser</translation>
    </message>
    <message>
        <source>Die Seite konnte nicht geladen werden, bitte versuche es in einem Moment noch mal.</source>
        <translation>The page could not be loaded, please try again in a moment.</translation>
    </message>
</context>
</TS>
