#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "models/job.h"
#include "platform/target_platform.h"

class QWidget;

namespace quirevo {

struct AppScope;
class PathProvider;
class PdfBloc;

// The folder where job PDFs and journal exports are saved on `platform`; empty when the system
// reports none.
QString getDownloadPath(TargetPlatform platform, const PathProvider& paths);

// Fetches the job's PDF and saves it in the download folder, with messages at the bottom of
// `screen`'s window. Completes once the download has been asked for; the saving follows.
QCoro::Task<> onPdfDownload(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, Job job);

// Fetches the job's PDF and hands it to the share sheet once it has arrived.
void onShare(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, Job job);

// Shares (iOS), saves (Linux, Windows) or offers both (elsewhere) the job's PDF.
void downloadJobPdf(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, const Job& job);

// Offers saving (not on iOS) and sharing in a sheet at the bottom of the window. Completes when
// the sheet has been closed.
QCoro::Task<> onShowShare(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, Job job);

} // namespace quirevo
