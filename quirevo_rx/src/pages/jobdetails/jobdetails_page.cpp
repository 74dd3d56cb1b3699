#include "jobdetails_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "details_dialog.h"
#include "header_tile.h"
#include "job_deletion_modal.h"
#include "job_options_draft.h"
#include "joblist/joblist_bloc.h"
#include "joboption_switches.h"
#include "pages/job_copy.h"
#include "pages/job_pdf_sharing.h"
#include "preview_grid.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"
#include "widgets/navigator.h"
#include "widgets/page_top_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

namespace {

// Wraps a widget in a frame carrying the "card" property. The frame becomes the content's parent,
// so a tile built without a parent is owned from here on.
QFrame* card(QWidget* content, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(frame);
    layout->addWidget(content);
    return frame;
}

} // namespace

JobdetailsPage::JobdetailsPage(const AppScope& app, const SessionUnits& units, Job job, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units)
    , m_job(std::move(job)) {
    setObjectName(u"page:jobdetails"_s);
    m_draft = new JobOptionsDraft(units.joblist, m_job, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(buildBody(), 1);
    // The back keys are the window's (Navigator::takeWindowBack); Escape closes the screen too.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &JobdetailsPage::closePage);
    arrange();
}

// Back, share and the menu of the job's other actions.
QWidget* JobdetailsPage::buildTopBar() {
    auto* topBar = new PageTopBar(tr("Jobdetails"), PageTopBar::Back::shown, this);
    connect(topBar, &PageTopBar::backRequested, this, &JobdetailsPage::closePage);
    QToolButton* downloadButton =
        makeIconButton(topBar, u"downloadJob"_s, icons::material(Material::download), 24, tr("Job teilen"));
    connect(downloadButton, &QToolButton::clicked, this, &JobdetailsPage::download);
    topBar->addTrailing(downloadButton);
    QToolButton* menuButton = makeIconButton(topBar, u"detailsMenu"_s, icons::material(Material::more), 24, tr("Mehr"));
    m_menu = addIconButtonMenu(menuButton, u"detailsMenuEntries"_s);
    const std::tuple<PopupMenuEntry, Material, QString> entries[] = {
        {PopupMenuEntry::deleteJob, Material::deleteIcon, tr(" Job löschen")},
        {PopupMenuEntry::info, Material::info, tr(" Details anzeigen")},
        {PopupMenuEntry::copy, Material::copy, tr(" Job duplizieren")},
        {PopupMenuEntry::copyImage, Material::photoLibrary, tr(" Job als Bild duplizieren")},
    };
    for (const auto& [entry, icon, text] : entries) {
        m_menu->addAction(icons::material(icon), text, this, [this, entry] { runMenuEntry(entry); });
    }
    m_menu->setStyleSheet(u"QMenu::item { min-height: 40px; }"_s);
    topBar->addTrailing(menuButton);
    return topBar;
}

// The preview beside (or above) the cards of the job's header and options; arrange() places them.
QScrollArea* JobdetailsPage::buildBody() {
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"detailsScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(m_scroll);
    body->setObjectName(u"detailsBody"_s);
    m_grid = new QGridLayout(body);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setSpacing(12);

    m_preview = new QWidget(body);
    m_preview->setObjectName(u"previewCell"_s);
    auto* previewLayout = new QVBoxLayout(m_preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(new PreviewGrid(m_app, m_units, *m_draft, m_preview));
    m_cards = new QWidget(body);
    auto* cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    m_header = new HeaderTile(m_app, m_units, *m_draft);
    connect(m_header, &HeaderTile::printed, this, &JobdetailsPage::closePage);
    cards->addWidget(card(m_header, m_cards), 0, Qt::AlignTop);
    m_options = new JoboptionSwitches(m_app, m_units.joblist, *m_draft);
    cards->addWidget(card(m_options, m_cards), 0, Qt::AlignTop);
    cards->addStretch();
    m_scroll->setWidget(body);
    return m_scroll;
}

JobdetailsPage::~JobdetailsPage() = default;

void JobdetailsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Puts the preview beside or above the cards by page width: 768 still gives one column, 769 gives
// two. It runs on each resize and returns early when the mode is unchanged. The indexOf test lets
// the first call through, since a narrow page already matches the initial false of m_twoColumns.
void JobdetailsPage::arrange() {
    const bool wide = width() > kTwoColumnWidth;
    if (wide == m_twoColumns && m_grid->indexOf(m_cards) >= 0) {
        return;
    }
    m_twoColumns = wide;
    // Leaving the layout does not delete the widgets; they keep their parent and can be added
    // again at another cell.
    m_grid->removeWidget(m_preview);
    m_grid->removeWidget(m_cards);
    m_grid->addWidget(m_preview, 0, 0, Qt::AlignTop);
    if (wide) {
        m_grid->addWidget(m_cards, 0, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
    } else {
        m_grid->addWidget(m_cards, 1, 0);
        m_grid->setColumnStretch(0, 1);
        // Takes back the stretch a former wide layout gave column 1, which would otherwise keep
        // half the width while empty.
        m_grid->setColumnStretch(1, 0);
    }
}

void JobdetailsPage::download() {
    downloadJobPdf(this, m_app, m_units.pdf, m_draft->job());
}

void JobdetailsPage::runMenuEntry(PopupMenuEntry entry) {
    switch (entry) {
    case PopupMenuEntry::deleteJob:
        confirmDeletion();
        break;
    case PopupMenuEntry::info:
        showDetails();
        break;
    case PopupMenuEntry::copy:
        duplicate(false);
        break;
    case PopupMenuEntry::copyImage:
        duplicate(true);
        break;
    }
}

void JobdetailsPage::duplicate(bool image) {
    copyJob(m_app.clock, m_units, m_job.id, image);
    m_app.clock.callAfter(kRefreshAfterCopy, this, [this] { closePage(); });
}

void JobdetailsPage::confirmDeletion() {
    // docs/logic_units.md (results for a QObject): a page that is gone deletes nothing.
    QCoro::connect(askJobDeletion(this), this, [this](bool yes) {
        if (yes) {
            m_units.joblist.onDeleteById(m_job.id);
            closePage();
        }
    });
}

void JobdetailsPage::showDetails() {
    // The dialog gets the job as it is now, with the edits the user sees. open() returns at once,
    // so the dialog frees itself on close.
    auto* dialog = new DetailsDialog(m_draft->job(), m_app.clock, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Pops only when this page is on top. Several paths lead here, one of them delayed: if another
// page has been opened over this one during the wait after a copy, that page must not be popped in
// its place.
void JobdetailsPage::closePage() {
    Navigator* navigator = Navigator::of(this);
    if (navigator && navigator->top() == this) {
        navigator->pop();
    }
}

} // namespace quirevo
