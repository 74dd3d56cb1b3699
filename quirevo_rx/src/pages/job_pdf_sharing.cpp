#include "job_pdf_sharing.h"

// Stand-in until saving and sharing land.
namespace quirevo {

QString getDownloadPath(TargetPlatform, const PathProvider&) { return {}; }
QCoro::Task<> onPdfDownload(QWidget*, const AppScope&, PdfBloc&, Job) { co_return; }
void onShare(QWidget*, const AppScope&, PdfBloc&, Job) {}
QCoro::Task<> onShowShare(QWidget*, const AppScope&, PdfBloc&, Job) { co_return; }

} // namespace quirevo
