#include "dialog_file_selector.h"

#include <QFileDialog>

#include <qcoro/qcorosignal.h>

#include "widgets/dialog_result.h"

namespace quirevo {

DialogFileSelector::DialogFileSelector(QWidget& window)
    : m_window(&window) {}

QCoro::Task<QStringList> DialogFileSelector::openFiles(QString title, QStringList filters) {
    // A window-modal dialog keeps the event loop (and the units) running while it is open.
    QPointer<QFileDialog> dialog = new QFileDialog(m_window, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await DialogResult(dialog.data());
    if (!dialog || result != QDialog::Accepted) {
        co_return QStringList{};
    }
    co_return dialog->selectedFiles();
}

} // namespace quirevo
