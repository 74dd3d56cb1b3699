#include "job_notices.h"

#include <QPointer>

#include "common/clock.h"
#include "db/db_store.h"
#include "db/stored_cents.h"
#include "db/stored_text.h"
#include "joblist/joblist_bloc.h"
#include "models/transaction.h"
#include "platform/notifier.h"
#include "platform/plugin_registry.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Counts a notice on its way for as long as it is, while its object lives.
class Busy {
public:
    explicit Busy(JobNotices* notices, int& count)
        : m_notices(notices)
        , m_count(&count) {
        ++*m_count;
    }
    ~Busy() {
        // The counter is a member of the JobNotices, so once that is gone m_count points nowhere
        // and must not be written.
        if (m_notices) {
            --*m_count;
        }
    }
    Q_DISABLE_COPY_MOVE(Busy)

private:
    QPointer<JobNotices> m_notices;
    int* m_count;
};

// The display name wins over the filename, and an empty one counts as none: displayname "" with
// filename "a.pdf" gives "a.pdf".
QString jobName(const Job& job) {
    const JobOptions options = job.options.value_or(JobOptions());
    if (!options.displayname.value_or(QString()).isEmpty()) {
        return *options.displayname;
    }
    const QString filename = job.info ? job.info->filename.value_or(QString()) : QString();
    return filename.isEmpty() ? JobNotices::tr("Ohne Titel") : filename;
}

} // namespace

JobNotices::JobNotices(const AppScope& app, const SessionUnits& units, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_units(units) {
    m_units.joblist.listen(this, [this](const JoblistState::Ptr& state) {
        if (state && state->isResult && state->value) {
            onJobs(state->value);
        }
    });
    m_units.upload.listen(this, [this](const UploadState::Ptr& state) {
        if (!state || !state->isResult || !state->uploadId || !state->value) {
            return;
        }
        for (const DispatcherTask& task : *state->value) {
            // The value is a list of tasks, of which only those with the finished upload's localId
            // count; without a filename there would be nothing to match a job against.
            if (task.localId == *state->uploadId && task.filename) {
                onUploadAccepted(*task.filename);
            }
        }
    });
    m_units.user.listen(this, [this](const UserState::Ptr& state) {
        if (state && state->isResult && state->value) {
            onCredit(state->value->credit);
        }
    });
    connect(&m_units.joblist, &JoblistBloc::printed, this, &JobNotices::onPrinted);
}

void JobNotices::reset() {
    // Names or a credit left over from one login could otherwise match a job, or look like a fall,
    // in the next.
    m_known.reset();
    m_pending.clear();
    m_credit.reset();
}

void JobNotices::onUploadAccepted(const QString& filename) {
    m_pending.append(filename);
}

void JobNotices::onJobs(const std::shared_ptr<const JobList>& jobs) {
    if (!m_known) {
        // What the account held at the login is not news.
        m_known.emplace();
        for (const Job& job : *jobs) {
            m_known->insert(job.id);
        }
        return;
    }
    for (const Job& job : *jobs) {
        if (m_known->contains(job.id)) {
            continue;
        }
        // Remembered before the name is checked, so a job from elsewhere cannot be claimed by a
        // later upload of the same name.
        m_known->insert(job.id);
        const QString filename = job.info ? job.info->filename.value_or(QString()) : QString();
        // One entry goes per job: two uploads named "a.pdf" leave two entries, and two new jobs of
        // that name get a notice each.
        if (!m_pending.removeOne(filename)) {
            continue; // not one of this program's uploads
        }
        // Copied out because the click comes later, when the job list behind `job` may be gone.
        const qint64 id = job.id;
        const int pages = job.info ? job.info->pagecount.value_or(0) : 0;
        // German has no plural form of its own here: the source text is the plural.
        const QString pagesText = pages == 1 ? tr("%1: 1 Seite, %2 €") : tr("%1: %n Seiten, %2 €", nullptr, pages);
        // One arg() call fills both places in a single pass, so a "%2" inside a job name is not
        // replaced by the price.
        const QString body = pagesText.arg(jobName(job), centsText(job.priceEstimation(m_app.clock.now())));
        show(kJobsKey, tr("Neuer Druckjob"), body, [self = QPointer(this), id] {
            if (self) {
                emit self->openJobRequested(id);
            }
        });
    }
}

void JobNotices::onPrinted(const Job& job, const QString& deviceId) {
    const qint64 price = job.priceEstimation(m_app.clock.now());
    QString body = tr("%1 an Drucker %2: %3 €").arg(jobName(job), deviceId, centsText(price));
    if (m_credit) {
        // Credit 500 and price 30 show 470 cents. m_credit itself stays 500 until a user state
        // brings the new amount, so onCredit() still sees the fall.
        body += u'\n' + tr("Guthaben danach vmtl.: %1 €").arg(centsText(*m_credit - price));
    }
    show(kPrintsKey, tr("Druck gebucht"), body, [self = QPointer(this)] {
        if (self) {
            emit self->openCreditRequested();
        }
    });
}

void JobNotices::onCredit(qint64 credit) {
    // The first credit after a reset has nothing to be compared with and is only stored; an equal
    // or higher one is stored without a notice too.
    const std::optional<qint64> before = std::exchange(m_credit, credit);
    if (before && *before > credit) {
        showIfBelow(credit, before);
    }
}

void JobNotices::showIfBelow(qint64 credit, std::optional<qint64> before) {
    const qint64 was = before.value_or(0);
    auto busy = std::make_shared<const Busy>(this, m_busy);
    // docs/logic_units.md (results for a QObject): nothing is shown once the notices are gone.
    QCoro::Task<std::optional<qint64>> read =
        readStoredCents(m_app.dbStore.store(), QString::fromLatin1(kCreditBelowKey));
    QCoro::connect(std::move(read), this, [this, credit, was, busy](const std::optional<qint64>& threshold) {
        if (!threshold || credit >= *threshold || was < *threshold) {
            return; // off, not below, or below already
        }
        show(kCreditBelowKey, tr("Guthaben niedrig"), tr("Noch %1 € Guthaben").arg(centsText(credit)),
             [self = QPointer(this)] {
                 if (self) {
                     emit self->openCreditRequested();
                 }
             });
    });
}

void JobNotices::show(const char* key, const QString& title, const QString& body,
                      const std::function<void()>& activated) {
    const QString setting = QString::fromLatin1(key);
    if (setting == QString::fromLatin1(kCreditBelowKey)) {
        notify(title, body, activated); // its amount is the switch
        return;
    }
    auto busy = std::make_shared<const Busy>(this, m_busy);
    // docs/logic_units.md (results for a QObject): nothing is shown once the notices are gone.
    QCoro::connect(readStoredSetting(m_app.dbStore.store(), setting), this,
                   [this, title, body, activated, busy](const StoredText& stored) {
                       if (stored.failure) {
                           // Shown as if switched on: a notice too many is better than a lost one.
                           m_log.warning(u"notice setting not read: "_s + *stored.failure);
                       }
                       if (stored.value.value_or(QString()) != u"false"_s) {
                           notify(title, body, activated);
                       }
                   });
}

void JobNotices::notify(const QString& title, const QString& body, const std::function<void()>& activated) {
    if (auto* notifier = m_app.plugins.find<Notifier>()) {
        m_log.fine(u"notice: "_s + title);
        notifier->notifyWithAction(title, body, activated);
    }
}

} // namespace quirevo
