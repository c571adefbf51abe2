#include "wizard/ConversionWizard.h"

#include "about/ApplicationTitle.h"
#include "about/DesktopUrlOpener.h"
#include "about/frmAbout.h"
#include "converter/Cls_Convertion.h"
#include "run/ConversionRun.h"
#include "run/RejectsFile.h"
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
    m_pageScroll->setMaximumHeight(pageAreaHeight);
    m_pageScroll->viewport()->setAutoFillBackground(false);
    auto *pageArea = new QWidget;
    pageArea->setObjectName(QStringLiteral("pageArea"));
    // Its own height as always; only a smaller window makes it scroll.
    pageArea->setFixedHeight(pageAreaHeight);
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

    connect(CmdNext, &QPushButton::clicked, this, &ConversionWizard::cmdNextClick);
    connect(CmdBack, &QPushButton::clicked, this, &ConversionWizard::cmdBackClick);
    connect(CmdCancel, &QPushButton::clicked, this, &ConversionWizard::cmdCancelClick);
    connect(CmdFinish, &QPushButton::clicked, this, &ConversionWizard::cmdFinishClick);
    connect(CmdHelp, &QPushButton::clicked, this, &ConversionWizard::showHelp);
    connect(Content, &QAction::triggered, this, &ConversionWizard::showHelp);
    connect(Open, &QAction::triggered, m_sourcePage, &SourcePage::browse);
    connect(Exit, &QAction::triggered, this, &QWidget::close);
    connect(About, &QAction::triggered, this, &ConversionWizard::showAbout);
    connect(m_sourcePage, &SourcePage::scenarioChosen, this, [this](qint16 chosen) { scenario = chosen; });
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

    formLoad();
}

ConversionWizard::~ConversionWizard()
{
    releaseConverter();
}

void ConversionWizard::formLoad()
{
    m_helpFile = HelpFileLocation::find(QCoreApplication::applicationDirPath());
    MyConversion = std::make_unique<Cls_Convertion>(*m_services.dialogs, *m_services.pump);
    m_sourcePage->setConverter(MyConversion.get());
    m_destinationPage->setConverter(MyConversion.get());
    m_tablesPage->setConverter(MyConversion.get());
    SetWelcomeState(-1);
    CurrentPage = -1;
    // The source page is in place before the window is first shown.
    cmdNextClick();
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
    const QRect client = ScreenFit::place(QSize(windowWidth, windowHeight), frame, screen->availableGeometry());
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
    if (CurrentPage < 0 || CurrentPage > 3)
        return;
    if (CurrentPage == 2 && m_tablesPage->LstTables->count() > 0 && !m_tablesPage->LstTables->currentItem())
        m_tablesPage->LstTables->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // The progress page has no field of its own; Cancel is what it offers.
    QWidget *first = CurrentPage == 3 ? CmdCancel : FocusChain::firstIn(fra_progress[CurrentPage]);
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

void ConversionWizard::releaseConverter()
{
    m_sourcePage->setConverter(nullptr);
    m_destinationPage->setConverter(nullptr);
    m_tablesPage->setConverter(nullptr);
    MyConversion.reset();   // closes the converter's open connections
}

void ConversionWizard::cmdNextClick()
{
    if (m_inNext || !MyConversion)
        return;
    m_inNext = true;
    if (CurrentPage < 3) {
        bool passed = false;
        switch (CurrentPage) {
        case 0:
            passed = isTrue(m_sourcePage->OpenSource());
            // Whatever the outcome, the destination page follows the scenario.
            m_destinationPage->FraMySQL->setEnabled(true);
            m_destinationPage->FraDumpFile->setEnabled(true);
            if (scenario == 0)
                m_destinationPage->FraDumpFile->setEnabled(false);
            else if (scenario == 1)
                m_destinationPage->FraMySQL->setEnabled(false);
            m_destinationPage->setScenario(scenario);
            break;
        case 1:
            if (scenario == 0) {
                passed = isTrue(m_destinationPage->OpenDestination());
            } else if (scenario == 1) {
                passed = !m_destinationPage->TxtDestDumpFile->text().isEmpty();
                if (!passed)
                    m_services.dialogs->warning(tr("You should enter the destination dump file name"));
            } else {
                const bool haveDumpFile = !m_destinationPage->TxtDestDumpFile->text().isEmpty();
                // The server is tried even without a dump file name.
                const bool opened = isTrue(m_destinationPage->OpenDestination());
                passed = haveDumpFile && opened;
                if (!passed)
                    m_services.dialogs->warning(
                            DestinationTexts::checkConnectionAndDumpFile(m_destinationPage->destinationKind()));
            }
            break;
        default:
            passed = true;
            break;
        }
        if (passed) {
            ++CurrentPage;
            ShowPage(CurrentPage, qint16(CurrentPage - 1));
            m_services.pump->processPendingEvents();
            SetWelcomeState(CurrentPage);
        }
    }
    // The events just processed may have closed the window.
    if (!MyConversion) {
        m_inNext = false;
        return;
    }
    if (CurrentPage == 3) {
        CmdBack->setEnabled(false);
        CmdNext->setEnabled(false);
        focusArrivedPage();
        RunStarted = VbTrue;
        MyConversion->EndProgress = VbFalse;
        m_runActive = true;
        RunConversion();
        m_runActive = false;
        FinishWizard();
        ShowPage(-1, 3);
        openLogAtFirstFailure();
        m_inNext = false;
        if (m_closeAfterRun) {
            close();
            return;
        }
        // A lost server ended the run before its end: the user is told at
        // once, over the log that opens at the table it interrupted.
        if (!m_connectionLost.isEmpty())
            m_services.dialogs->critical(
                    tr("The connection to the server was lost (%1). The conversion stopped at the table in "
                       "progress; the log says how far each table got.")
                            .arg(m_connectionLost));
        return;
    }
    if (CurrentPage == 2)
        m_tablesPage->FillTableList();
    focusArrivedPage();
    m_inNext = false;
}

void ConversionWizard::cmdBackClick()
{
    if (CurrentPage > 0) {
        --CurrentPage;
        SetWelcomeState(CurrentPage);
        ShowPage(CurrentPage, qint16(CurrentPage + 1));
        focusArrivedPage();
    }
}

void ConversionWizard::cmdCancelClick()
{
    if (!m_services.dialogs->question(tr("Are you sure you want to exit the wizard?")))
        return;
    if (MyConversion)
        MyConversion->EndProgress = VbTrue;
    ExitConfirmed = VbTrue;
    // During the run the window stays; the run stops after the current table.
    if (!isTrue(RunStarted))
        close();
}

void ConversionWizard::cmdFinishClick()
{
    close();
}

void ConversionWizard::closeEvent(QCloseEvent *event)
{
    if (m_runActive) {
        // The run holds the converter further down this very call stack, so a
        // confirmed close stops it like Cancel and waits for it to end; the
        // window closes as soon as RunConversion returns.
        if (!isTrue(ExitConfirmed)
            && !m_services.dialogs->question(tr("Are you sure you want to exit the wizard?"))) {
            event->ignore();
            return;
        }
        if (MyConversion)
            MyConversion->EndProgress = VbTrue;
        ExitConfirmed = VbTrue;
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    if (!isTrue(ExitConfirmed)
        && !m_services.dialogs->question(tr("Are you sure you want to exit the wizard?"))) {
        event->ignore();
        return;
    }
    releaseConverter();
    if (m_helpWindow)
        m_helpWindow->close();
    event->accept();
}

void ConversionWizard::SetWelcomeState(qint16 page)
{
    if (page >= 0 && !isTrue(WelcomeHidden)) {
        PicWelcome->hide();
        WelcomeHidden = VbTrue;
        CmdBack->setEnabled(true);
    } else if (page == -1) {
        PicWelcome->show();
        WelcomeHidden = VbFalse;
        CmdBack->setEnabled(false);
    }
}

void ConversionWizard::ShowPage(qint16 newPage, qint16 oldPage)
{
    if (oldPage >= 0 && oldPage <= 3)
        fra_progress[oldPage]->hide();
    if (newPage >= 0 && newPage <= 3)
        fra_progress[newPage]->show();
}

void ConversionWizard::FinishWizard()
{
    CmdCancel->setEnabled(false);
    CmdHelp->setEnabled(false);
    CmdNext->hide();
    CmdFinish->show();
    CmdNext->setDefault(false);
    CmdFinish->setDefault(true);
    TxtMessage->show();
    m_reportView->setVisible(m_reportView->TblReport->rowCount() > 0);
    // Whatever the end state shows beside the log comes before the buttons.
    FocusChain::putLast({CmdBack, CmdNext, CmdFinish, CmdCancel, CmdHelp});
    TxtMessage->setFocus(Qt::OtherFocusReason);
    ExitConfirmed = VbTrue;
}

void ConversionWizard::RunConversion()
{
    RunSettings settings;
    settings.tables = m_tablesPage->entries();
    // Without entries there is nothing to run: no file, no database, no log.
    if (settings.tables.isEmpty())
        return;
    settings.scenario = scenario;
    settings.ChkNoData = m_tablesPage->ChkNoData->isChecked() ? 1 : 0;
    settings.ChkDropTables = m_tablesPage->ChkDropTables->isChecked() ? 1 : 0;
    settings.ChkDesign = m_tablesPage->ChkDesign->isChecked() ? 1 : 0;
    settings.ChkKeepCase = m_tablesPage->ChkKeepCase->isChecked() ? 1 : 0;
    settings.TxtSourceDB = m_sourcePage->TxtSourceDB->text();
    settings.TxtDestDumpFile = m_destinationPage->TxtDestDumpFile->text();
    settings.databaseName = m_destinationPage->databaseName();
    settings.verify = m_tablesPage->ChkVerify->isChecked();
    // Beside the dump file when there is one, else beside the source.
    settings.rejectsFile =
            RejectsFile::defaultPath(scenario == 2 ? settings.TxtDestDumpFile : QString(), settings.TxtSourceDB);
    for (RunTableEntry &entry : settings.tables)
        entry.rows = m_tablesPage->rowCountOf(entry.name);
    // A checked table's multi-value, attachment and version-history content
    // goes with it, or the table would arrive with only the content's keys.
    QStringList content;
    for (const RunTableEntry &entry : std::as_const(settings.tables)) {
        if (entry.checked)
            content << MyConversion->ContentTablesOf(entry.name);
    }
    for (RunTableEntry &entry : settings.tables)
        entry.checked = entry.checked || content.contains(entry.name);

    int checked = 0;
    for (const RunTableEntry &entry : std::as_const(settings.tables))
        checked += entry.checked ? 1 : 0;
    m_tableProgress.startRun(checked);
    m_progressTime.start();

    ConversionRun run(*MyConversion, *m_services.clock);
    const RunOutcome outcome = run.run(settings, *this);
    // The log ends its lines with CR LF, as the dump file does; the box shows
    // lines, not carriage returns.
    QString shown = outcome.log;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    TxtMessage->setPlainText(shown);
    m_logFirstFailureLine = outcome.firstFailureLine;
    m_connectionLost = outcome.connectionLost;
    if (outcome.started)
        m_reportView->showReport(outcome.report, outcome.log);
}

void ConversionWizard::openLogAtFirstFailure()
{
    // The box must have its final size before it can scroll to a line.
    if (QLayout *layout = m_pageScroll->widget()->layout())
        layout->activate();
    if (QLayout *layout = centralWidget()->layout())
        layout->activate();
    QTextCursor cursor = TxtMessage->textCursor();
    cursor.movePosition(QTextCursor::End);
    TxtMessage->setTextCursor(cursor);
    TxtMessage->ensureCursorVisible();
    TxtMessage->verticalScrollBar()->setValue(TxtMessage->verticalScrollBar()->maximum());
    if (m_logFirstFailureLine < 0)
        return;
    // Coming up from the end, the failure's line stops at the top of the box.
    const QTextBlock block = TxtMessage->document()->findBlockByNumber(m_logFirstFailureLine);
    if (!block.isValid())
        return;
    cursor.setPosition(block.position());
    TxtMessage->setTextCursor(cursor);
    TxtMessage->ensureCursorVisible();
}

void ConversionWizard::nameDestination(DestinationKind kind)
{
    m_sourcePage->nameDestination(kind);
    m_tablesPage->nameDestination(kind);
    m_progressPage->nameDestination(kind);
}

void ConversionWizard::tableStarting(const QString &name)
{
    m_progressPage->LblProgressStatus->setText(tr("Processing table '%1'").arg(name));
    m_progressPage->LblProgressStatus->adjustSize();
    m_tableProgress.startTable(m_tablesPage->rowCountOf(name), !m_tablesPage->ChkNoData->isChecked(),
                               m_progressTime.elapsed());
    showTableProgress(true);
}

void ConversionWizard::tableVerifying(const QString &name)
{
    m_progressPage->LblProgressStatus->setText(tr("Verifying table '%1'").arg(name));
    m_progressPage->LblProgressStatus->adjustSize();
}

void ConversionWizard::ExecuteInfo(QString &StrSQL)
{
    m_tableProgress.statementReported(StrSQL);
    showTableProgress(false);
}

void ConversionWizard::rowStatementReported(const RowStatementSink::Text &)
{
    m_tableProgress.rowReported();
    showTableProgress(false);
}

void ConversionWizard::showTableProgress(bool now)
{
    // Looked at once per statement: the clock is cheap, the label is not.
    const qint64 elapsed = m_progressTime.elapsed();
    if (m_tableProgress.due(elapsed) || now)
        m_progressPage->LblProgressDetail->setText(m_tableProgress.text(elapsed));
}

void ConversionWizard::Progress(qint32 &ProgressStatus)
{
    // The bar refuses a value outside 0 to 100 and keeps the one it has.
    m_progressPage->Pbar->setValue(ProgressStatus);
    m_tableProgress.percentageDone(ProgressStatus);
    // The last rows of a table are always shown, however soon they come.
    showTableProgress(ProgressStatus == 100);
}

void ConversionWizard::dumpFileFailed(const QString &message)
{
    m_services.dialogs->warning(message);
}

bool ConversionWizard::exitConfirmed()
{
    return isTrue(ExitConfirmed);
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
