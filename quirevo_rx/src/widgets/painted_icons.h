#pragma once

#include <QColor>
#include <QIcon>
#include <optional>

namespace quirevo::icons {

// Line icons drawn at any size. Without a colour they take the application palette's button
// text colour when drawn, so they follow a theme switch.
QIcon back(std::optional<QColor> colour = std::nullopt);
QIcon help(std::optional<QColor> colour = std::nullopt);
QIcon more(std::optional<QColor> colour = std::nullopt);
QIcon refresh(std::optional<QColor> colour = std::nullopt);
QIcon openInBrowser(std::optional<QColor> colour = std::nullopt);
// An arrow down onto a tray.
QIcon download(std::optional<QColor> colour = std::nullopt);
// Three joined dots.
QIcon share(std::optional<QColor> colour = std::nullopt);
// An open eye, or one struck through when `shown` is false.
QIcon eye(bool shown, std::optional<QColor> colour = std::nullopt);

// A small check box: ticked in the accent colour when checked, an empty box in the disabled
// colour when not. Used on checkable buttons, which draw the icon's "on" state when checked.
QIcon checkBox();

} // namespace quirevo::icons
