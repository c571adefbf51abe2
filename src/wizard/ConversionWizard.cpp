#include "wizard/ConversionWizard.h"

#include "about/ApplicationTitle.h"
#include "about/DesktopUrlOpener.h"
#include "about/frmAbout.h"
#include "wizard/RunReportView.h"
#include "wizard/DestinationPage.h"
#include "wizard/DestinationTexts.h"
#include "wizard/FocusChain.h"
#include "wizard/HelpFileLocation.h"
#include "wizard/HelpWindow.h"
#include "run/SystemRunClock.h"
#include "wizard/ProgressPage.h"
#include "wizard/QtEventPump.h"
#include "wizard/QtWizardDialogs.h"
#include "wizard/ScreenFit.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"
#include "wizard/WizardController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QStyle>
#include <QWindow>
#include <QVBoxLayout>

// Outside any namespace, as Qt's resource initialiser requires; the wizard
// library is static, so its resources must be pulled in by hand.
static void initWizardResources()
{
    Q_INIT_RESOURCE(artwork);
}

namespace {

// The window's background: the picture tiled over the whole client area.
class WizardBackground : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawTiledPixmap(rect(), QPixmap(QStringLiteral(":/artwork/background.png")));
    }
};

constexpr int windowWidth = 600;
constexpr int windowHeight = 450;
constexpr int pageAreaHeight = 330;
constexpr int pageMargin = 12;

} // namespace

// The services the window falls back on when its holder gives none.
struct ConversionWizard::OwnServices
{
    explicit OwnServices(QWidget *owner) : dialogs(owner) {}
    QtWizardDialogs dialogs;
    DesktopUrlOpener urlOpener;
    QtEventPump pump;
    SystemRunClock clock;
};

ConversionWizard::ConversionWizard(const WizardServices &services, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_own(std::make_unique<OwnServices>(this)),
      m_services(services)
{
    initWizardResources();
    if (!m_services.dialogs)
        m_services.dialogs = &m_own->dialogs;
    if (!m_services.urlOpener)
        m_services.urlOpener = &m_own->urlOpener;
    if (!m_services.pump)
        m_services.pump = &m_own->pump;
    if (!m_services.clock)
        m_services.clock = &m_own->clock;

    setObjectName(QStringLiteral("Frm_Conversion"));
    setWindowTitle(applicationTitle());
    setWindowIcon(QIcon(QStringLiteral(":/artwork/tabvault.png")));

    // The menu bar.
    File = menuBar()->addMenu(tr("&File"));
    File->setObjectName(QStringLiteral("File"));
    Open = File->addAction(tr("&Open Access Database"));
    Open->setObjectName(QStringLiteral("Open"));
    Exit = File->addAction(tr("&Exit"));
    Exit->setObjectName(QStringLiteral("Exit"));
    Help = menuBar()->addMenu(tr("&Help"));
    Help->setObjectName(QStringLiteral("Help"));
    About = Help->addAction(tr("&About Us"));
    About->setObjectName(QStringLiteral("About"));
    Content = Help->addAction(tr("&Content"));
    Content->setObjectName(QStringLiteral("Content"));

    auto *central = new WizardBackground(this);
    central->setObjectName(QStringLiteral("background"));
    setCentralWidget(central);

    PicWelcome = new QLabel(central);
    PicWelcome->setObjectName(QStringLiteral("PicWelcome"));
    PicWelcome->setPixmap(QPixmap(QStringLiteral(":/artwork/welcome.png")));
    PicWelcome->setAutoFillBackground(true);
    QPalette white = PicWelcome->palette();
    white.setColor(QPalette::Window, Qt::white);
    PicWelcome->setPalette(white);

    // The pages and the log box share one area; at most one of them is shown.
    // It scrolls where a small screen leaves the window less than its height.
    m_pageScroll = new QScrollArea(central);
    m_pageScroll->setObjectName(QStringLiteral("pageScroll"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setFocusPolicy(Qt::NoFocus);
    // It never scrolls sideways: the pages are laid out to the window's width.
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageScroll->viewport()->setAutoFillBackground(false);
    auto *pageArea = new QWidget;
    pageArea->setObjectName(QStringLiteral("pageArea"));
    // Its own height as always; only a smaller window makes it scroll.
    pageArea->setFixedHeight(pageAreaHeight);
    m_pageScroll->setMaximumHeight(pageAreaHeight);
    m_sourcePage = new SourcePage(*m_services.dialogs, pageArea);
    m_destinationPage = new DestinationPage(*m_services.dialogs, pageArea);
    m_tablesPage = new TablesPage(pageArea);
    m_progressPage = new ProgressPage(pageArea);
    fra_progress = {m_sourcePage, m_destinationPage, m_tablesPage, m_progressPage};

    TxtMessage = new QPlainTextEdit(pageArea);
    TxtMessage->setObjectName(QStringLiteral("TxtMessage"));
    TxtMessage->setReadOnly(true);
    TxtMessage->setFrameShape(QFrame::NoFrame);
    TxtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines (a failure's reason) wrap: the box scrolls only up and down.
    TxtMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A few lines at least beside the report; the page area holds both.
    TxtMessage->setMinimumHeight(4 * TxtMessage->fontMetrics().lineSpacing() + 8);
    QPalette buttonFace = TxtMessage->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    TxtMessage->setPalette(buttonFace);

    auto *pageGrid = new QGridLayout(pageArea);
    pageGrid->setContentsMargins(0, 0, 0, 0);
    for (QWidget *page : fra_progress) {
        pageGrid->addWidget(page, 0, 0);
        page->hide();
    }
    pageGrid->addWidget(TxtMessage, 0, 0);
    TxtMessage->hide();
    // The closing report shares the end state with the log, above it.
    m_reportView = new RunReportView(*m_services.dialogs, pageArea);
    pageGrid->addWidget(m_reportView, 1, 0);
    m_reportView->hide();

    CmdBack = new QPushButton(tr("< &Back"), central);
    CmdBack->setObjectName(QStringLiteral("CmdBack"));
    CmdNext = new QPushButton(tr("&Next >"), central);
    CmdNext->setObjectName(QStringLiteral("CmdNext"));
    CmdFinish = new QPushButton(tr("&Finish"), central);
    CmdFinish->setObjectName(QStringLiteral("CmdFinish"));
    CmdFinish->hide();
    CmdCancel = new QPushButton(tr("&Cancel"), central);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdHelp = new QPushButton(tr("&Help"), central);
    CmdHelp->setObjectName(QStringLiteral("CmdHelp"));
    for (QPushButton *button : {CmdBack, CmdNext, CmdFinish, CmdCancel, CmdHelp}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(84);
    }

    auto *separator = new QFrame(central);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    // Finish takes the place of Next: hidden buttons take no room in the row.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdBack);
    buttons->addWidget(CmdNext);
    buttons->addWidget(CmdFinish);
    buttons->addSpacing(10);
    buttons->addWidget(CmdCancel);
    buttons->addWidget(CmdHelp);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 0);
    m_pageScroll->setWidget(pageArea);
    pageArea->setAutoFillBackground(false);
    body->addWidget(m_pageScroll);

    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(PicWelcome);
    // The page area takes the room first, up to its own height; the rest
    // stays below it.
    layout->addLayout(body, 1);
    layout->addStretch(0);
    layout->addWidget(separator);
    buttons->setContentsMargins(12, 0, 12, 0);
    layout->addLayout(buttons);

    m_controller = std::make_unique<WizardController>(*this, m_services);
    WizardController *controller = m_controller.get();
    connect(CmdNext, &QPushButton::clicked, controller, &WizardController::cmdNextClick);
    connect(CmdBack, &QPushButton::clicked, controller, &WizardController::cmdBackClick);
    connect(CmdCancel, &QPushButton::clicked, controller, &WizardController::cmdCancelClick);
    connect(CmdFinish, &QPushButton::clicked, controller, &WizardController::cmdFinishClick);
    connect(CmdHelp, &QPushButton::clicked, this, &ConversionWizard::showHelp);
    connect(Content, &QAction::triggered, this, &ConversionWizard::showHelp);
    connect(Open, &QAction::triggered, m_sourcePage, &SourcePage::browse);
    connect(Exit, &QAction::triggered, this, &QWidget::close);
    connect(About, &QAction::triggered, this, &ConversionWizard::showAbout);
    connect(m_sourcePage, &SourcePage::scenarioChosen, controller, &WizardController::setScenario);
    connect(m_sourcePage, &SourcePage::testConnectionRequested, controller, &WizardController::testSourceConnection);
    // F1 opens the help wherever the focus is, as the Help button does.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [this] {
        if (CmdHelp->isEnabled())
            showHelp();
    });
    connect(m_destinationPage, &DestinationPage::destinationKindChanged, this, &ConversionWizard::nameDestination);

    // Whatever takes the focus in a scrolled page area is scrolled into view,
    // however the focus got there (Tab, an arrow key, an access key).
    connect(qApp, &QApplication::focusChanged, m_pageScroll, [this](QWidget *, QWidget *now) {
        if (!now || !m_pageScroll->widget()->isAncestorOf(now))
            return;
        // Its top left corner wins where it is larger than the view: a page
        // wider than the window scrolls sideways only when it must.
        const QRect place(now->mapTo(m_pageScroll->widget(), QPoint(0, 0)), now->size());
        m_pageScroll->ensureVisible(place.left(), place.bottom(), 0, 4);
        m_pageScroll->ensureVisible(place.left(), place.top(), 0, 4);
    });

    // Enter presses Next, later Finish; the buttons come last in the Tab order.
    CmdNext->setDefault(true);
    FocusChain::putLast({CmdBack, CmdNext, CmdFinish, CmdCancel, CmdHelp});

    fitToScreen();

    m_controller->formLoad();
}

ConversionWizard::~ConversionWizard() = default;

qint16 ConversionWizard::currentPage() const
{
    return m_controller->currentPage();
}

qint16 ConversionWizard::currentScenario() const
{
    return m_controller->currentScenario();
}

VbBoolean ConversionWizard::isExitConfirmed() const
{
    return m_controller->isExitConfirmed();
}

VbBoolean ConversionWizard::isRunStarted() const
{
    return m_controller->isRunStarted();
}

VbBoolean ConversionWizard::isWelcomeHidden() const
{
    return m_controller->isWelcomeHidden();
}

Converter *ConversionWizard::conversion() const
{
    return m_controller->conversion();
}

bool ConversionWizard::runActive() const
{
    return m_controller->runActive();
}

bool ConversionWizard::busy() const
{
    return m_controller->busy();
}

void ConversionWizard::activateLayouts()
{
    if (QLayout *layout = m_pageScroll->widget()->layout())
        layout->activate();
    if (QLayout *layout = centralWidget()->layout())
        layout->activate();
}

QSize ConversionWizard::wantedSize() const
{
    // The window's own size, unless its pages need more at the user's font:
    // the widest page's least width beside the margins, the tallest page's
    // least height in the page area.
    int pageWidth = 0;
    for (const QWidget *page : fra_progress)
        pageWidth = std::max(pageWidth, page->minimumSizeHint().width());
    const int width = std::max(windowWidth, pageWidth + 2 * pageMargin);
    const int height = windowHeight + pageAreaNeeds() - pageAreaHeight;
    return QSize(width, height);
}

int ConversionWizard::pageAreaNeeds() const
{
    int pageHeight = pageAreaHeight;
    for (const QWidget *page : fra_progress)
        pageHeight = std::max(pageHeight, page->minimumSizeHint().height());
    return pageHeight;
}

void ConversionWizard::fitToScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // Before the window manager has framed the window its frame is unknown;
    // a title bar's height is the least it will add.
    QMargins frame;
    if (windowHandle() && isVisible())
        frame = windowHandle()->frameMargins();
    if (frame.isNull())
        frame = QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0);
    // The page area is as tall as its tallest page; a window shorter than
    // that scrolls it up and down.
    m_pageScroll->widget()->setFixedHeight(pageAreaNeeds());
    m_pageScroll->setMaximumHeight(pageAreaNeeds());
    const QRect client = ScreenFit::place(wantedSize(), frame, screen->availableGeometry());
    setFixedSize(client.size());
    move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

void ConversionWizard::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_fittedOnShow)
        return;
    m_fittedOnShow = true;
    // Now the real frame and screen are known; a window moved to another
    // screen fits itself to that one.
    fitToScreen();
    if (QWindow *window = windowHandle())
        connect(window, &QWindow::screenChanged, this, [this] { fitToScreen(); });
}

void ConversionWizard::keyPressEvent(QKeyEvent *event)
{
    // Only keys that no control of the page took come here.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A focused button is pressed by Enter, as in a dialog; otherwise Next or Finish.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *target = focused ? focused : (CmdFinish->isVisible() ? CmdFinish : CmdNext);
        if (target->isVisible() && target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (CmdCancel->isVisible() && CmdCancel->isEnabled())
            CmdCancel->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ConversionWizard::focusArrivedPage()
{
    const qint16 page = currentPage();
    if (page < 0 || page > 3)
        return;
    if (page == 2 && m_tablesPage->LstTables->count() > 0 && !m_tablesPage->LstTables->currentItem())
        m_tablesPage->LstTables->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // The progress page has no field of its own; Cancel is what it offers.
    QWidget *first = page == 3 ? CmdCancel : FocusChain::firstIn(fra_progress[page]);
    if (first)
        first->setFocus(Qt::TabFocusReason);
    // Where only a script is written, its path is what the page is for: in
    // view, though the page scrolls.
    if (page == 1 && currentScenario() == 1)
        m_pageScroll->ensureWidgetVisible(m_destinationPage->FraDumpFile, 0, 0);
}

void ConversionWizard::closeEvent(QCloseEvent *event)
{
    if (!m_controller->closeRequested()) {
        event->ignore();
        return;
    }
    if (m_helpWindow)
        m_helpWindow->close();
    event->accept();
}

void ConversionWizard::nameDestination(DestinationKind kind)
{
    m_sourcePage->nameDestination(kind);
    m_tablesPage->nameDestination(kind);
    m_progressPage->nameDestination(kind);
}

void ConversionWizard::showHelp()
{
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(this);
    m_helpWindow->showHelpFile(m_helpFile);
}

void ConversionWizard::showAbout()
{
    frmAbout dialog(*m_services.urlOpener, this);
    dialog.exec();
}
