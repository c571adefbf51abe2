/*
 * Builds each dialog on the stack and runs it with exec, so a call returns only after the user has
 * closed the dialog, while events go on being handled. The three file methods differ in how they
 * set up a QFileDialog; chosenFile then sizes, places and runs it for them. An empty string from
 * these means that nothing was chosen.
 */
#include "wizard/QtWizardDialogs.h"

#include "about/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <QMessageBox>

bool QtWizardDialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, applicationTitle(), text,
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc or closing the box counts as No, so true needs a real Yes.
    return box.exec() == QMessageBox::Yes;
}

void QtWizardDialogs::warning(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, applicationTitle(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

void QtWizardDialogs::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, applicationTitle(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

void QtWizardDialogs::critical(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

QString QtWizardDialogs::chosenFile(QFileDialog &dialog)
{
    dialog.setWindowModality(Qt::WindowModal);
    // Without an owner the primary screen counts; with no screen at all the dialog keeps its own
    // size and place.
    if (const QScreen *screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // Qt's own dialog asks for more room than a small or scaled screen
        // has; a title bar's height is left for the window manager's frame.
        const int frame = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
        // At least 640 by 420 is asked for, before the screen's limits cut it down.
        const QSize wanted = dialog.sizeHint().expandedTo(QSize(640, 420));
        // With a room of 600 by 400 at 0,0 and a frame of 30, a wish of 640 by 420 becomes 592 by
        // 362, and the move below puts it at 4,34.
        const QSize size(std::min(wanted.width(), room.width() - 8), std::min(wanted.height(), room.height() - frame - 8));
        dialog.resize(size);
        // The layout or the user could otherwise enlarge the dialog beyond the room again.
        dialog.setMaximumSize(room.width() - 8, room.height() - frame - 8);
        dialog.move(room.left() + (room.width() - size.width()) / 2,
                    room.top() + frame + std::max(0, (room.height() - frame - size.height()) / 2));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtWizardDialogs::openFileName(const QString &title, const QString &filter)
{
    QFileDialog dialog(m_owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

QString QtWizardDialogs::saveFileName(const QString &title, const QString &filter, const QString &proposed)
{
    QFileDialog dialog(m_owner, title, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    return chosenFile(dialog);
}

QString QtWizardDialogs::writeIntoFileName(const QString &title, const QString &filter)
{
    QFileDialog dialog(m_owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing file is accepted without the overwrite question that saveFileName leaves on;
    // AnyFile still allows a name that does not exist yet.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The context is spelled out because this class has no tr() of its own.
    dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("QtWizardDialogs", "&Choose"));
    return chosenFile(dialog);
}
