/*
 * Declares a file selector that asks through a dialog over the window and returns the chosen paths
 * asynchronously.
 */
#pragma once

#include <QPointer>

#include "platform/file_selector.h"

class QWidget;

namespace quirevo {

class DialogFileSelector final : public FileSelector {
public:
    explicit DialogFileSelector(QWidget& window);
    QCoro::Task<QStringList> openFiles(QString title, QStringList filters) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace quirevo
