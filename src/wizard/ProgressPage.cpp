/*
 * Stacks two labels, a bar and a third label in one column, then changes them on request.
 * nameDestination rewords the top label, while showProgress sets the bottom line and the bar
 * together and emits progressShown once both are in place.
 */
#include "wizard/ProgressPage.h"

#include "wizard/DestinationTexts.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressPage::ProgressPage(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fra_progress_3"));
    setFrameShape(QFrame::NoFrame);

    Label4 = new QLabel(DestinationTexts::conversionInProgress(DestinationKind::SqlServer), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);

    LblProgressStatus = new QLabel(tr("LblProgressStatus"), this);
    LblProgressStatus->setObjectName(QStringLiteral("LblProgressStatus"));
    // Plain text keeps a "<" in a name from being read as markup.
    LblProgressStatus->setTextFormat(Qt::PlainText);

    Pbar = new QProgressBar(this);
    Pbar->setObjectName(QStringLiteral("Pbar"));
    Pbar->setRange(0, 100);
    Pbar->setValue(0);

    // Beside the bar: the table's place in the run, its rows, the rate and the time left.
    LblProgressDetail = new QLabel(this);
    LblProgressDetail->setObjectName(QStringLiteral("LblProgressDetail"));
    LblProgressDetail->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(20);
    layout->addWidget(Label4);
    layout->addSpacing(24);
    layout->addWidget(LblProgressStatus);
    layout->addWidget(Pbar);
    layout->addWidget(LblProgressDetail);
    layout->addStretch(1);
}

void ProgressPage::nameDestination(DestinationKind kind)
{
    Label4->setText(DestinationTexts::conversionInProgress(kind));
}

void ProgressPage::showProgress(const QString &line, int barValue)
{
    LblProgressDetail->setText(line);
    // Negative values skip the bar, and QProgressBar itself ignores a value above the range's 100.
    if (barValue >= 0)
        Pbar->setValue(barValue);
    // Read back from the widgets, not passed on: with the bar at 40 and a barValue of -1,
    // listeners get 40.
    emit progressShown(LblProgressDetail->text(), Pbar->value());
}
