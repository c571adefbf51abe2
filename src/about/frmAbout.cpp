#include "about/frmAbout.h"

#include "about/ApplicationTitle.h"
#include "ApplicationVersion.h"
#include "about/UrlOpener.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Outside any namespace, as Qt's resource initialiser requires; the About
// library is static, so its resources must be pulled in by hand.
static void initAboutResources()
{
    Q_INIT_RESOURCE(artwork);
}

frmAbout::frmAbout(UrlOpener &urlOpener, QWidget *parent)
    : QDialog(parent), m_urlOpener(urlOpener)
{
    initAboutResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(tr("About %1").arg(applicationTitle()));

    auto *title = new QLabel(applicationTitle(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);

    lblVersion = new QLabel(tr("Version %1").arg(QLatin1String(applicationVersion)), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/artwork/tabvault.png")));

    auto *blurb = new QLabel(tr("Moves the tables of a Microsoft Access database into a SQL server, "
                                "or writes them out as a SQL script."), this);
    blurb->setWordWrap(true);

    auto *supportCaption = new QLabel(tr("Support:"), this);
    // Plain text, so that a click selects nothing and opens nothing.
    Label1 = new QLabel(supportAddress(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *webCaption = new QLabel(tr("Web:"), this);
    auto *webLabel = new QLabel(productPage().toString(), this);
    webLabel->setTextFormat(Qt::PlainText);
    webLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The etched separator: a sunken line draws the grey and the white edge.
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(tr("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    Command1 = new QPushButton(tr("Order Now"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);

    auto *titleAndVersion = new QVBoxLayout;
    titleAndVersion->setSpacing(0);
    titleAndVersion->addWidget(title);
    titleAndVersion->addWidget(lblVersion);

    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addLayout(titleAndVersion, 1);

    auto *addresses = new QGridLayout;
    addresses->addWidget(supportCaption, 0, 0);
    addresses->addWidget(Label1, 0, 1);
    addresses->addWidget(webCaption, 1, 0);
    addresses->addWidget(webLabel, 1, 1);
    addresses->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(cmdOK);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(blurb);
    layout->addSpacing(8);
    layout->addLayout(addresses);
    layout->addStretch(1);
    layout->addWidget(line);
    layout->addLayout(buttons);

    // Enter presses the default button; Esc closes a QDialog by itself.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command1, &QPushButton::clicked, this, &frmAbout::orderNow);

    resize(380, 220);
    setFixedSize(sizeHint().expandedTo(QSize(380, 220)));
}

QString frmAbout::supportAddress()
{
    return QStringLiteral("support@tabvault.example");
}

QUrl frmAbout::productPage()
{
    return QUrl(QStringLiteral("https://tabvault.example/"));
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawTiledPixmap(rect(), QPixmap(QStringLiteral(":/artwork/background.png")));
    QDialog::paintEvent(event);
}

void frmAbout::orderNow()
{
    m_urlOpener.openUrl(productPage());
}
