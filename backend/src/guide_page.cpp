/*
 * Serves one fixed German help page over HTTP. The text is a compile-time constant and
 * registerRoutes hands it to sendHtml on each request, so no file is read and nothing is shared
 * between requests. The route is not wrapped in a session guard, which lets a reader open it
 * before logging in.
 */
#include "guide_page.h"

#include "http_util.h"

namespace quirevo::backend {

namespace {

// The raw string ends only at the closing parenthesis followed by html and a quote, so the page
// may hold plain quotes and parentheses unescaped. The text goes out as UTF-8, matching both the
// meta tag and the header set by sendHtml.
constexpr const char* kGuide = R"html(<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Anleitung: Orbel Quirevo</title>
<style>body{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em;line-height:1.5}</style>
</head><body>
<h1>Anleitung: Orbel Quirevo</h1>
<p>Orbel Quirevo ist das Programm zum Selbstbedienungs-Kopier- und Druckdienst Dadevavarad.</p>
<h2>Anmelden</h2>
<p>Melde dich mit deinem Nutzernamen oder deiner Kartennummer und deinem Passwort oder deiner PIN an.
Neu hier? Lege über „Registrieren“ ein Konto an.</p>
<h2>Dokumente hinzufügen</h2>
<p>Ziehe PDF-, PostScript-, Text-, CSV- oder Bilddateien in das Fenster oder wähle sie über den Knopf zum
Hinzufügen aus. Der Dienst prüft jedes Dokument, zählt Seiten und Farbseiten und legt daraus einen Druckauftrag an.</p>
<h2>Druckoptionen und Preis</h2>
<p>Öffne einen Auftrag, um Farbe, Duplex, Kopien, Seitenbereich, Seiten pro Blatt und A3 einzustellen.
Der geschätzte Preis wird sofort angezeigt; ein Herz behält den Auftrag auch nach dem Druck.</p>
<h2>Drucken, Scannen und Kopieren</h2>
<p>Am Telefon wählst du den Drucker über den QR-Code auf seinem Display oder die fünfstellige Gerätenummer.
Während die Scan- oder Kopierliste offen ist, ist der Drucker für dich reserviert.</p>
<h2>Guthaben</h2>
<p>Gedruckt wird vom Guthaben deines Kontos. Lade es per PayPal oder mit einem Guthabencode auf;
alle Buchungen findest du unter „Guthaben“ und kannst sie als PDF exportieren.</p>
<h2>Geräte</h2>
<p>In den Einstellungen siehst du alle angemeldeten Geräte und kannst sie abmelden.</p>
</body></html>
)html";

} // namespace

void GuidePage::registerRoutes(httplib::Server& server) {
    // The path is a regular expression: the final "/?" makes the trailing slash optional. The
    // handler captures nothing, as kGuide has static storage.
    server.Get("/service/dadevavarad/quirevo-anleitung/?",
               [](const httplib::Request&, httplib::Response& res) { sendHtml(res, 200, kGuide); });
}

} // namespace quirevo::backend
