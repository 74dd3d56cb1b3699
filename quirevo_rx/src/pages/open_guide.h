#pragma once

class QWidget;

namespace quirevo {

struct AppScope;

// Opens the instructions page: in the app's own web page on phones, in the system's browser elsewhere.
void openGuide(QWidget* from, const AppScope& app);

} // namespace quirevo
