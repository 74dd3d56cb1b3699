#include "job_pdf_names.h"

#include <QDateTime>

#include "models/job.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

const QString kPdf = u".pdf"_s;

QString jobFileName(const Job& job) {
    return job.info && job.info->filename ? *job.info->filename : QString();
}

QString withPdfEnding(const QString& name) {
    return name.endsWith(kPdf) ? name : name + kPdf;
}

bool isInvisibleControl(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format: // also the direction marks that can disguise an ending
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The backend's name is not trusted to stay inside the download folder.
QString baseName(const QString& name) {
    QString last = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    last.removeIf(isInvisibleControl);
    if (last == u"."_s || last == u".."_s) {
        return QString();
    }
    return last;
}

} // namespace

QString savedPdfFileName(const Job& job) {
    const QString name = baseName(jobFileName(job));
    if (name.isEmpty()) {
        return QString::number(job.id) + kPdf;
    }
    return withPdfEnding(name);
}

QString sharedPdfFileName(const QDateTime& now) {
    // Qt's clock stops at milliseconds, so the microsecond digits, shown only when not zero, never are.
    return u"DOC_"_s + now.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s) + kPdf;
}

QString sharedPdfText(const Job& job, const QString& sharedFileName) {
    const QString name = jobFileName(job);
    return name.isEmpty() ? sharedFileName : withPdfEnding(name);
}

} // namespace quirevo
