/*
 * Asks in a bottom sheet whether to delete and hands the answer to the awaiting caller; the
 * deletion itself is left to that caller.
 */
#include "job_deletion_modal.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QIcon>
#include <QPointer>

#include "widgets/bottom_sheet.h"
#include "widgets/dialog_result.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QCoro::Task<bool> askJobDeletion(QWidget* screen) {
    auto* sheet = new BottomSheet(screen);
    sheet->setObjectName(u"jobDeletionModal"_s);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->addTitle(QCoreApplication::translate("JobDeletion", "Wirklich löschen?"));
    QAbstractButton* no =
        sheet->addButton(u"deletionNo"_s, QIcon(), QCoreApplication::translate("JobDeletion", "Nein"));
    QAbstractButton* yes =
        sheet->addButton(u"deletionYes"_s, QIcon(), QCoreApplication::translate("JobDeletion", "Ja"));
    QObject::connect(no, &QAbstractButton::clicked, sheet, &QDialog::reject);
    QObject::connect(yes, &QAbstractButton::clicked, sheet, &QDialog::accept);
    sheet->open();
    // Pressing a key straight away then acts on "Nein", so a stray keystroke does not confirm the
    // deletion.
    no->setFocus();
    // Any result other than Accepted counts as no.
    co_return co_await DialogResult(sheet) == QDialog::Accepted;
}

} // namespace quirevo
