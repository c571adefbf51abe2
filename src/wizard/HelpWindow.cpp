#include "wizard/HelpWindow.h"

#include "about/ApplicationTitle.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
    show();
    raise();
    activateWindow();
    return true;
}
