#include "wizard/HelpWindow.h"

#include "about/ApplicationTitle.h"
#include "wizard/ScreenFit.h"

#include <QFileInfo>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("%1 Help").arg(applicationTitle()));

    helpBrowser = new QTextBrowser(this);
    helpBrowser->setObjectName(QStringLiteral("helpBrowser"));
    // Links to the outside world open in the desktop's browser, never here.
    helpBrowser->setOpenExternalLinks(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(helpBrowser);
    resize(560, 520);
    // Esc closes it, as it closes a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

bool HelpWindow::showHelpFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    // Setting the same source again would not reload it nor go back to the top.
    helpBrowser->clearHistory();
    helpBrowser->setSource(QUrl());
    helpBrowser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    helpBrowser->moveCursor(QTextCursor::Start);
    helpBrowser->ensureCursorVisible();
    // The first showing fits the screen: before it with the frame a title
    // bar makes, so the window manager maps it in place, and after it with
    // the frame the window manager really gave.
    const bool first = !m_fitted;
    m_fitted = true;
    if (first)
        fitToScreen();
    show();
    if (first)
        fitToScreen();
    raise();
    activateWindow();
    return true;
}

void HelpWindow::fitToScreen()
{
    // On a screen too small for it, the help window starts at the size of
    // the screen, whole on it; elsewhere the window manager places it.
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    QMargins frame = windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0);
    const QRect available = screen->availableGeometry();
    if (isVisible() && available.contains(QRect(frameGeometry().topLeft(), size().grownBy(frame))))
        return;
    const QRect place = ScreenFit::place(size(), frame, available);
    resize(place.size());
    move(place.topLeft() - QPoint(frame.left(), frame.top()));
}
