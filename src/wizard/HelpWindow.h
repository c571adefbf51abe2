// The program's own help viewer: a window beside the wizard, not modal, that
// shows the HTML help file from its start. The wizard keeps one and shows it
// again for every Help or Content.
#pragma once

#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the file at its start. A file that is missing or unreadable shows
    // nothing and changes nothing.
    bool showHelpFile(const QString &path);

    QTextBrowser *helpBrowser;

private:
    void fitToScreen();

    bool m_fitted = false;   // only the first showing is fitted; later the user's size stays
};
