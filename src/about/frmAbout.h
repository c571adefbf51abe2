// The About dialog: the application title, the support address, and a button
// that opens the product's web page in the desktop's browser. Shown modally by
// the main window's Help menu; loaded afresh for every showing.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class UrlOpener;

class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(UrlOpener &urlOpener, QWidget *parent = nullptr);

    static QString supportAddress();
    static QUrl productPage();

    QLabel *lblVersion;   // "Version X.Y.Z", under the title
    QLabel *Label1;
    QPushButton *cmdOK;
    QPushButton *Command1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void orderNow();

    UrlOpener &m_urlOpener;
};
