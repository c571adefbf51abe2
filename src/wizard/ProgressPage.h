// Page 3 of the wizard, the frame fra_progress(3): shown while the run goes
// on, with the table in progress and the share of its rows copied, and under
// the bar what a person wants to know of it: its place in the run, its rows,
// the rate and the time left.
#pragma once

#include "engine/core/DestinationKind.h"

#include <QFrame>

class QLabel;
class QProgressBar;

class ProgressPage : public QFrame
{
    Q_OBJECT

public:
    explicit ProgressPage(QWidget *parent = nullptr);

    // The line above the table in progress names the destination's kind.
    void nameDestination(DestinationKind kind);
    // The line under the bar and the bar, set together from one count;
    // a bar value of -1 leaves the bar as it is.
    void showProgress(const QString &line, int barValue);

    QLabel *Label4;
    QLabel *LblProgressStatus;
    QProgressBar *Pbar;
    QLabel *LblProgressDetail;   // "Table 3 of 9: 1200 of 5000 rows, 800 rows/s, 5 s left"

signals:
    // After each showProgress: what the line and the bar show now.
    void progressShown(const QString &line, int barValue);
};
